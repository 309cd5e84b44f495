/*
 * Exercises custom property resolution, from substitution in one value up to scopes that follow a
 * walk through a tree. A lookup backed by a map isolates the substitution, and CustomPropertyScope
 * is driven by enter, declare and resolveOwn before its values are read. Entering a node whose
 * parent is further up leaves the elements in between, and their declarations must then stop
 * counting. The last tests push nesting depth and value length past their limits, where the
 * outcome has to be an invalid value rather than an exhausted stack or memory.
 */
#include "inline/custom_properties/custom_properties_scope.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <functional>
#include <map>
#include <string>

#include "inline/custom_properties/custom_properties_references.h"

namespace parvane {
namespace {

class MapLookup : public CustomPropertyLookup {
 public:
  std::optional<std::string_view> valueOf(std::string_view name) override {
    auto found = values.find(std::string(name));
    // No value and an empty value lead to different results: "var(--missing)" fails, while "a
    // var(--empty) b" keeps both spaces around nothing.
    if (found == values.end()) return std::nullopt;
    return std::string_view(found->second);
  }
  std::map<std::string, std::string> values{{"--a", "red"}, {"--empty", ""}};
};

TEST(CustomPropertyReferences, SubstitutesReferencesFallbacksAndNesting) {
  struct Case {
    std::string_view value;
    std::optional<std::string_view> substituted;  // nothing: invalid at computed-value time
  };
  // The cases also fix what is not a reference: text in quotes, comments and an unquoted url() is
  // copied unchanged. A name without the two dashes, or extra text after the name without a comma,
  // makes the whole value invalid.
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
    // The output is compared only after success, so what a failed substitution leaves in it is not
    // pinned down.
    if (ok && c.substituted) {
      EXPECT_EQ(out, *c.substituted) << c.value;
    }
  }
  // The function name matches in any letter case, but it has to be the whole name and stand
  // outside a string.
  EXPECT_TRUE(containsVarReference("calc(Var(--a))"));
  EXPECT_FALSE(containsVarReference("'var(--a)' variable(x)"));
}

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
  // The attribute's value was declared first and still stands, so the origin decides here and not
  // the order of the calls.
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
  scope.declare("--c", "orange", Origin::ImportantStylesheet);
  scope.resolveOwn();
  EXPECT_EQ(valueOf(scope, "--c"), "orange");
  EXPECT_EQ(valueOf(scope, "--e"), std::nullopt);  // the parent has none
  EXPECT_EQ(valueOf(scope, "--C"), std::nullopt);  // names are case-sensitive
  // A node without a parent starts afresh, so nothing from the earlier tree is inherited.
  scope.enter(5, kNoNode);
  scope.resolveOwn();
  EXPECT_EQ(valueOf(scope, "--c"), std::nullopt);
}

// With the ring --a, --b, --c, using a fallback for one member would make the result depend on
// where resolution began. All three are invalid instead, and so is --self, which refers to itself.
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
  scope.enter(2, 1);
  scope.declare("--a", "var(--b, fine)", Origin::Stylesheet);  // the parent's --b is invalid
  scope.resolveOwn();
  EXPECT_EQ(valueOf(scope, "--a"), "fine");
}

// Follows --c through nested declarations: one at node 1, two at node 2, three at node 3. Each
// later enter must uncover the value belonging to the new parent, not simply the one declared
// last.
TEST(CustomPropertyScope, LeavingAnElementUncoversTheValuesItsDeclarationsHid) {
  using Origin = CustomPropertyScope::Origin;
  CustomPropertyScope scope;
  scope.enter(1, kNoNode);
  scope.declare("--c", "one", Origin::Stylesheet);
  scope.resolveOwn();
  scope.enter(2, 1);
  scope.declare("--c", "two", Origin::Stylesheet);
  scope.declare("--d", "var(--c)", Origin::Stylesheet);
  scope.resolveOwn();
  scope.enter(3, 2);
  scope.declare("--c", "three", Origin::Stylesheet);
  scope.declare("--e", "inherit", Origin::Stylesheet);
  scope.resolveOwn();
  EXPECT_EQ(valueOf(scope, "--c"), "three");
  EXPECT_EQ(valueOf(scope, "--d"), "two");
  scope.enter(4, 2);  // a sibling of 3
  scope.resolveOwn();
  EXPECT_EQ(valueOf(scope, "--c"), "two");
  EXPECT_EQ(valueOf(scope, "--e"), std::nullopt);
  // This leaves both 4 and 2, so two is dropped before five is declared, and --d, declared at 2
  // alone, is gone.
  scope.enter(5, 1);  // a sibling of 2, which declares --c again
  scope.declare("--c", "five", Origin::Stylesheet);
  scope.resolveOwn();
  EXPECT_EQ(valueOf(scope, "--c"), "five");
  EXPECT_EQ(valueOf(scope, "--d"), std::nullopt);
  // Node 5's five must not leak to its sibling, which sees the value from node 1 again.
  scope.enter(6, 1);
  scope.resolveOwn();
  EXPECT_EQ(valueOf(scope, "--c"), "one");
  scope.enter(7, kNoNode);
  scope.resolveOwn();
  EXPECT_EQ(valueOf(scope, "--c"), std::nullopt);
}

// Runs `body` on a thread with the stack of a Node.js worker thread, 4 MiB, half a main thread's:
// a recursion as deep as the references would need far more.
void onSmallStack(const std::function<void()>& body) {
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, std::size_t{4} << 20), 0);
  pthread_t thread;
  // A lambda without captures converts to the plain function pointer pthread_create takes, so the
  // body travels through the void pointer argument.
  auto run = [](void* argument) -> void* {
    (*static_cast<const std::function<void()>*>(argument))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&body)),
            0);
  // The thread holds a pointer to the caller's function object, so the join has to come before
  // this function returns.
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

TEST(CustomPropertyScope, ReferencesNestedTooDeeplyAreInvalid) {
  using Origin = CustomPropertyScope::Origin;
  // Being constexpr, it can be read in the lambda below without a capture.
  constexpr std::size_t kLongChain = 100000;
  onSmallStack([] {
    // --v0 references --v1, which references --v2, and so on; the last is plain. A chain as
    // deep as the limit resolves; the head of a far longer one is invalid, its end is not.
    for (std::size_t length : {kMaxOpenSubstitutions, kLongChain}) {
      CustomPropertyScope scope;
      scope.enter(1, kNoNode);
      // Both vectors are complete before the first declare, so no push_back moves the strings
      // after the scope has been given them.
      std::vector<std::string> names, values;
      for (std::size_t i = 0; i < length; ++i) names.push_back("--v" + std::to_string(i));
      // For a length of 3 the values are var(--v1), var(--v2) and end, so a chain has one
      // reference fewer than it has properties.
      for (std::size_t i = 0; i + 1 < length; ++i) values.push_back("var(" + names[i + 1] + ")");
      values.push_back("end");
      for (std::size_t i = 0; i < length; ++i) {
        scope.declare(names[i], values[i], Origin::Stylesheet);
      }
      scope.resolveOwn();
      if (length == kMaxOpenSubstitutions) {
        EXPECT_EQ(valueOf(scope, names[0]), "end");
      } else {
        // Only the two ends of the long chain are checked; where in between the values turn valid
        // is left open.
        EXPECT_EQ(valueOf(scope, names[0]), std::nullopt);
      }
      EXPECT_EQ(valueOf(scope, names[length - 1]), "end");
    }

    // Fallbacks nest as deeply: a shallow nesting resolves, a far deeper one does not.
    MapLookup lookup;
    // One less than the limit matches the chain above, which has that many references. A depth
    // equal to the limit is not tried.
    for (std::size_t depth : {kMaxOpenSubstitutions - 1, kLongChain}) {
      std::string value;
      for (std::size_t i = 0; i < depth; ++i) value += "var(--missing, ";
      // Closes each var( opened above: a depth of 2 gives var(--missing, var(--missing, blue)).
      value += "blue" + std::string(depth, ')');
      std::string out;
      EXPECT_EQ(substituteVarReferences(value, lookup, out), depth < kMaxOpenSubstitutions)
          << depth;
      if (depth < kMaxOpenSubstitutions) {
        EXPECT_EQ(out, "blue");
      }
    }
  });
}

// Sixty short declarations would expand to 2^61 - 1 bytes, so the limit has to stop the growth
// before the text is built.
TEST(CustomPropertyScope, AValueThatWouldGrowPastTheLengthLimitIsInvalid) {
  using Origin = CustomPropertyScope::Origin;
  CustomPropertyScope scope;
  scope.enter(1, kNoNode);
  // Each value is the previous one twice over: --v(i) is 2^(i+1) - 1 bytes long.
  std::vector<std::string> names, values;
  for (int i = 0; i <= 60; ++i) names.push_back("--v" + std::to_string(i));
  values.push_back("x");
  for (int i = 1; i <= 60; ++i) {
    values.push_back("var(" + names[i - 1] + ") var(" + names[i - 1] + ")");
  }
  for (int i = 0; i <= 60; ++i) scope.declare(names[i], values[i], Origin::Stylesheet);
  scope.resolveOwn();
  for (int i = 0; i <= 60; ++i) {
    // Reads the view directly, as the valueOf helper would copy values that can be very long.
    std::optional<std::string_view> value = scope.valueOf(names[i]);
    // The lengths run 1, 3, 7 and so on: twice the previous one plus the space. The exponent
    // reaches 61 at most, within a 64-bit size_t.
    std::size_t length = (std::size_t{1} << std::min(i + 1, 62)) - 1;
    // Once one value is too long, the later ones refer to an invalid property without a fallback
    // and are invalid too, which agrees with their ever greater lengths.
    ASSERT_EQ(value.has_value(), length <= kMaxSubstitutedLength) << names[i];
    if (value) {
      EXPECT_EQ(value->size(), length) << names[i];
    }
  }
}

}  // namespace
}  // namespace parvane
