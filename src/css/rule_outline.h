#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace parvane::css {

// A rule of a CSS text that the stylesheet parser does not read as a top-level style rule.
struct OutlinedRule {
  enum class Kind {
    BlockAtRule,      // a top-level at-rule with a {} block, such as @media
    StatementAtRule,  // a top-level at-rule ended by ";", such as @import
    NestedRule,       // a rule or an at-rule inside the block of a style rule
  };

  Kind kind;
  // The prelude as written, from its first character to the "{" or ";", trailing white space
  // left out: "@media (max-width: 600px)", "& p". A view into the CSS text.
  std::string_view text;
  // For an at-rule, its name without "@", escapes resolved and ASCII letters lowered.
  std::string atRuleName;
};

// The at-rules and nested rules of a CSS text in source order, found the way parseStylesheet
// walks the text, so that each is a rule the parse kept as text or skipped. A leading @charset,
// which only names the encoding, is no rule and is left out.
std::vector<OutlinedRule> outlineRules(std::string_view css);

}  // namespace parvane::css
