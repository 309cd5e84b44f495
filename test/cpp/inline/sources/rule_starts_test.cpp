#include "inline/sources/rule_starts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace parvane {
namespace {

// Every declaration of a call's stylesheets, numbered as the cascade numbers them, finds the
// declarations of its own rule before it, as the rule itself lists them. Empty rules, rules of
// one declaration and a stylesheet without rules stand between the others.
TEST(RuleStarts, FindEachDeclarationsEarlierRuleMates) {
  const std::vector<std::string> texts = {
      "a{color:red;color:blue;margin:0} b{} c{top:0}",
      "",
      "d{} e{} f{x:1;y:2;x:3} g{z:0}",
      "h{color:red}",
  };
  std::vector<css::ParsedStylesheet> sheets;
  for (const std::string& text : texts) sheets.push_back(css::parseStylesheet(text, {}));

  RuleStarts starts;
  for (const css::ParsedStylesheet& sheet : sheets) starts.add(sheet);
  std::uint32_t firstDeclaration = 0;
  for (const css::ParsedStylesheet& sheet : sheets) {
    for (const css::StyleRule& rule : sheet.rules) {
      std::span<const css::Declaration> declarations = sheet.declarationsOf(rule);
      for (std::size_t index = 0; index < declarations.size(); ++index) {
        StyleItem item{
            &declarations[index], 0,
            static_cast<std::uint32_t>(firstDeclaration + rule.declarationRange.start + index)};
        std::span<const css::Declaration> earlier = starts.earlierInRule(item);
        EXPECT_EQ(earlier.data(), declarations.data()) << rule.selectorText << " " << index;
        EXPECT_EQ(earlier.size(), index) << rule.selectorText << " " << index;
      }
    }
    firstDeclaration += static_cast<std::uint32_t>(sheet.declarations.size());
  }
}

}  // namespace
}  // namespace parvane
