/*
 * Runs small stylesheets through outlineRules and compares the rules it lists, field by field,
 * with a table. Style rules at the top level are left out, but rules and at-rules nested in them
 * are listed as NestedRule. The contents of a top-level block at-rule are not listed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "css/rule_outline.h"

namespace parvane::css {
namespace {

using Kind = OutlinedRule::Kind;

struct OutlineCase {
  std::string css;
  std::vector<OutlinedRule> expected;
};

TEST(RuleOutline, ListsAtRulesAndNestedRulesInSourceOrder) {
  // The text keeps the source's spelling while atRuleName is lowercased: @MEDIA gives media. A
  // @charset is skipped at the very start but listed after p {}. A block cut off by the end of
  // input still counts.
  const std::vector<OutlineCase> cases = {
      {"p { color: red }", {}},
      {"@charset \"utf-8\"; @import url(a.css);",
       {{Kind::StatementAtRule, "@import url(a.css)", "import"}}},
      {"p {} @charset \"utf-8\";", {{Kind::StatementAtRule, "@charset \"utf-8\"", "charset"}}},
      {"@MEDIA (max-width: 600px) { p { color: red } } @font-face { font-family: x }",
       {{Kind::BlockAtRule, "@MEDIA (max-width: 600px)", "media"},
        {Kind::BlockAtRule, "@font-face", "font-face"}}},
      {".card { color: red; & p { margin: 0 } .x { } @media print { color: blue } }",
       {{Kind::NestedRule, "& p", ""},
        {Kind::NestedRule, ".x", ""},
        {Kind::NestedRule, "@media print", "media"}}},
      // An identifier and a colon start a declaration, as the declaration parser reads them.
      {"div { a:hover { color: blue } }", {}},
      {"<!-- @import 'a.css'; -->", {{Kind::StatementAtRule, "@import 'a.css'", "import"}}},
      {"@media screen { p { color: red }", {{Kind::BlockAtRule, "@media screen", "media"}}},
  };
  for (const OutlineCase& test : cases) {
    std::vector<OutlinedRule> outline = outlineRules(test.css);
    // Stops on a length mismatch, since the loop below indexes expected by the outline's size.
    ASSERT_EQ(outline.size(), test.expected.size()) << test.css;
    for (std::size_t i = 0; i < outline.size(); ++i) {
      EXPECT_EQ(outline[i].kind, test.expected[i].kind) << test.css;
      EXPECT_EQ(outline[i].text, test.expected[i].text) << test.css;
      EXPECT_EQ(outline[i].atRuleName, test.expected[i].atRuleName) << test.css;
    }
  }
}

}  // namespace
}  // namespace parvane::css
