/*
 * Checks var() handling at two levels. The first test feeds single values to
 * substituteVarReferences, with a fixed map answering for the custom properties. The others drive
 * a CustomPropertyScope through a small tree: enter an element with its parent, declare its
 * properties, call resolveOwn, then read values back. A parent is entered before its children, and
 * nodes are small made-up numbers. An absent value stands for both an undeclared and an invalid
 * property.
 */
#include "inline/css_variables.h"

#include <gtest/gtest.h>

#include <map>

#include "inline/var_references.h"

namespace parvane {
namespace {

class MapLookup : public CustomPropertyLookup {
 public:
  // The map compares std::string keys, so the name is copied for the search. The returned view
  // points into the map and holds as long as that entry is unchanged.
  std::optional<std::string_view> valueOf(std::string_view name) override {
    auto found = values.find(std::string(name));
    // Missing and empty must stay apart: --missing makes a reference fail or take its fallback,
    // while --empty substitutes nothing and succeeds.
    if (found == values.end()) return std::nullopt;
    return std::string_view(found->second);
  }
  std::map<std::string, std::string> values{{"--a", "red"}, {"--empty", ""}};
};

TEST(VarReferences, SubstitutesReferencesFallbacksAndNesting) {
  struct Case {
    std::string_view value;
    std::optional<std::string_view> substituted;  // nothing: invalid at computed-value time
  };
  // A fallback runs from the first comma to the closing parenthesis, later commas included, so
  // rgb(1, 2, 3) survives whole. An empty fallback is still a fallback.
  const Case cases[] = {
      {"var(--a)", "red"},
      {"1px solid var( --a )", "1px solid red"},
      {"VAR(--a) var(--a)", "red red"},
      {"var(--missing, blue)", "blue"},
      {"var(--missing, var(--also-missing, rgb(1, 2, 3))) x", "rgb(1, 2, 3) x"},
      {"calc(var(--missing, 2px) * 2)", "calc(2px * 2)"},
      {"var(--missing,)", ""},
      {"a var(--empty) b", "a  b"},
      {"var(--a", "red"},  // the end of the value closes the function
      {"'var(--a)' /* var(--a) */ url(var(--a))", "'var(--a)' /* var(--a) */ url(var(--a))"},
      {"var(--missing)", std::nullopt},
      {"var(--missing, var(--gone))", std::nullopt},
      {"var(a)", std::nullopt},
      {"var(--a red)", std::nullopt},
  };
  MapLookup lookup;
  for (const Case& c : cases) {
    std::string out;
    bool ok = substituteVarReferences(c.value, lookup, out);
    EXPECT_EQ(ok, c.substituted.has_value()) << c.value;
    if (ok && c.substituted) {
      EXPECT_EQ(out, *c.substituted) << c.value;
    }
  }
  EXPECT_TRUE(containsVarReference("calc(Var(--a))"));
  EXPECT_FALSE(containsVarReference("'var(--a)' variable(x)"));
}

// Copies the value, so that it does not depend on the scope's storage once the scope moves on.
std::optional<std::string> valueOf(CustomPropertyScope& scope, std::string_view name) {
  std::optional<std::string_view> value = scope.valueOf(name);
  return value ? std::optional<std::string>(*value) : std::nullopt;
}

TEST(CustomPropertyScope, InheritsDownTheTreeAndForgetsElementsLeft) {
  using Origin = CustomPropertyScope::Origin;
  CustomPropertyScope scope;
  scope.enter(1, kNoNode);
  scope.declare("--c", "red", Origin::Stylesheet);
  scope.declare("--d", "var(--c) solid", Origin::Stylesheet);
  scope.resolveOwn();
  scope.enter(2, 1);
  scope.declare("--c", "blue", Origin::Attribute);
  scope.declare("--c", "green", Origin::Stylesheet);  // the attribute wins over the stylesheet
  scope.resolveOwn();
  EXPECT_EQ(valueOf(scope, "--c"), "blue");
  EXPECT_EQ(valueOf(scope, "--d"), "red solid");  // computed where it was declared
  scope.enter(3, 2);
  scope.resolveOwn();
  EXPECT_EQ(valueOf(scope, "--c"), "blue");
  scope.enter(4, 1);  // a sibling of 2: its declarations no longer apply
  scope.declare("--e", "inherit", Origin::Stylesheet);
  scope.declare("--c", "initial", Origin::Stylesheet);
  // The important declaration wins over the normal one for the same name, so the initial before it
  // has no effect.
  scope.declare("--c", "orange", Origin::ImportantStylesheet);
  scope.resolveOwn();
  EXPECT_EQ(valueOf(scope, "--c"), "orange");
  EXPECT_EQ(valueOf(scope, "--e"), std::nullopt);  // the parent has none
  EXPECT_EQ(valueOf(scope, "--C"), std::nullopt);  // names are case-sensitive
  scope.enter(5, kNoNode);
  scope.resolveOwn();
  EXPECT_EQ(valueOf(scope, "--c"), std::nullopt);
}

// --a, --b and --c form a ring, and their fallbacks do not rescue them. --outside only points into
// the ring, so it does take its fallback.
TEST(CustomPropertyScope, EveryPropertyInACycleIsInvalid) {
  using Origin = CustomPropertyScope::Origin;
  CustomPropertyScope scope;
  scope.enter(1, kNoNode);
  scope.declare("--a", "var(--b, red)", Origin::Stylesheet);
  scope.declare("--b", "var(--c, blue)", Origin::Stylesheet);
  scope.declare("--c", "var(--a)", Origin::Stylesheet);
  scope.declare("--outside", "var(--a, green)", Origin::Stylesheet);
  scope.declare("--self", "var(--self, x)", Origin::Stylesheet);
  scope.resolveOwn();
  for (std::string_view name : {"--a", "--b", "--c", "--self"}) {
    EXPECT_EQ(valueOf(scope, name), std::nullopt) << name;
  }
  EXPECT_EQ(valueOf(scope, "--outside"), "green");
  // The child's --a reads the parent's finished --b, which does not lead back to the child, so
  // there is no cycle here.
  scope.enter(2, 1);
  scope.declare("--a", "var(--b, fine)", Origin::Stylesheet);  // the parent's --b is invalid
  scope.resolveOwn();
  EXPECT_EQ(valueOf(scope, "--a"), "fine");
}

}  // namespace
}  // namespace parvane
