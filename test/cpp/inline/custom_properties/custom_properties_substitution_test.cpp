// var() resolved in what an element's style attribute is to receive: its computed declarations
// (from the stylesheets) and its own, with custom properties declared by both and by its parent.
#include "inline/custom_properties/custom_properties_substitution.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "css/declarations.h"
#include "css/white_space.h"

namespace parvane {
namespace {

std::vector<CascadedDeclaration> declarationsOf(std::string_view text) {
  std::vector<CascadedDeclaration> out;
  css::DeclarationParser parser = css::parseDeclarations(text);
  while (std::optional<css::DeclarationItem> item = parser.next()) {
    if (const css::Declaration* declaration = std::get_if<css::Declaration>(&*item)) {
      out.push_back({declaration->name, declaration->value, {}});
    }
  }
  return out;
}

// "name: value" joined by "; ", values trimmed as a style attribute writes them.
std::string joined(std::span<const CascadedDeclaration> declarations) {
  std::string out;
  for (const CascadedDeclaration& declaration : declarations) {
    if (!out.empty()) out += "; ";
    out.append(declaration.name).append(": ").append(css::trimWhiteSpace(declaration.value));
  }
  return out;
}

struct Case {
  const char* name;
  const char* parent;    // the parent's computed declarations
  const char* computed;  // the element's
  const char* style;     // its style attribute, if any
  const char* expectedComputed;
  // What each of the attribute's declarations is written as, "-" where it is left out; empty
  // when the attribute is not to be rewritten.
  const char* expectedOwn;
};

class Substitution : public ::testing::TestWithParam<Case> {};

TEST_P(Substitution, RewritesTheComputedAndTheOwnDeclarations) {
  const Case& c = GetParam();
  CustomPropertySubstitution substitution;
  std::vector<CascadedDeclaration> parent = declarationsOf(c.parent);
  std::span<CascadedDeclaration> parentSpan(parent);
  substitution.enterElement(1, kNoNode, parentSpan, nullptr);

  std::vector<CascadedDeclaration> computed = declarationsOf(c.computed);
  std::span<CascadedDeclaration> computedSpan(computed);
  std::string_view style = c.style ? c.style : "";
  bool rewritable = substitution.enterElement(2, 1, computedSpan, c.style ? &style : nullptr);
  EXPECT_EQ(joined(computedSpan), c.expectedComputed);

  std::string own;
  if (rewritable) {
    for (const CascadedDeclaration& declaration : declarationsOf(style)) {
      std::optional<std::string_view> value =
          substitution.rewrite(declaration.name, declaration.value);
      if (!own.empty()) own += "; ";
      own += value ? std::string(declaration.name) + ": " + std::string(css::trimWhiteSpace(*value))
                   : "-";
    }
  }
  EXPECT_EQ(own, c.expectedOwn);
}

INSTANTIATE_TEST_SUITE_P(
    Computed, Substitution,
    ::testing::Values(
        Case{"FromTheElementsOwnRules", "", "--c: red; color: var(--c)", nullptr, "color: red", ""},
        Case{"InheritedFromTheParent", "--c: blue", "color: var(--c)", nullptr, "color: blue", ""},
        Case{"TheElementsOwnValueOverTheParents", "--c: blue", "--c: red; color: var(--c)", nullptr,
             "color: red", ""},
        Case{"CustomPropertiesAreLeftOut", "", "--c: red; margin: 0", nullptr, "margin: 0", ""},
        Case{"AnUnresolvableReferenceDropsTheDeclaration", "--c: blue",
             "color: var(--none); margin: 0", nullptr, "margin: 0", ""},
        Case{"Fallback", "", "color: var(--none, green)", nullptr, "color: green", ""},
        Case{"InsideOtherFunctions", "", "--w: 2px; width: calc(var(--w) * 2)", nullptr,
             "width: calc(2px * 2)", ""},
        Case{"ImportantStays", "", "--c: red; color: var(--c) !important", nullptr,
             "color: red !important", ""},
        // Every property of a cycle is invalid, so a reference to one takes its fallback.
        Case{"ACycleTakesTheFallback", "", "--a: var(--b); --b: var(--a); color: var(--a, gray)",
             nullptr, "color: gray", ""}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    StyleAttribute, Substitution,
    ::testing::Values(
        Case{"DeclaresForTheComputed", "", "color: var(--c)", "--c: teal", "color: teal", "-"},
        Case{"OverridesTheRulesCustomProperty", "", "--c: red; color: var(--c)", "--c: teal",
             "color: teal", "-"},
        Case{"AnImportantRuleOverridesTheAttribute", "", "--c: red !important; color: var(--c)",
             "--c: teal", "color: red", "-"},
        Case{"AnImportantAttributeOverridesAnImportantRule", "",
             "--c: red !important; color: var(--c)", "--c: teal !important", "color: teal", "-"},
        Case{"ItsReferencesAreResolved", "--c: navy", "", "border-color: var(--c); margin: 0", "",
             "border-color: navy; margin: 0"},
        // Invalid at computed-value time, the own declaration still beats the rules' normal ones.
        Case{"AnInvalidOwnDeclarationDropsTheRulesItBeat", "", "color: red; margin: 0",
             "COLOR: var(--none)", "margin: 0", "-"},
        Case{"ButNotAnImportantOne", "", "color: red !important", "color: var(--none)",
             "color: red !important", "-"},
        Case{"WithoutReferencesOrCustomPropertiesNothingIsRewritten", "", "--c: red; color: blue",
             "color: var", "color: blue", ""},
        // Chromium declares the custom properties around the part that does not parse too.
        Case{"AnAttributeThatDoesNotParseStillDeclares", "", "color: var(--c, gray)",
             "--c: teal; @x y", "color: teal", ""}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
}  // namespace parvane
