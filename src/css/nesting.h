#pragma once

#include <string>
#include <vector>

#include "css/declarations.h"
#include "css/tokenizer.h"

namespace parvane::css {

// One style rule that a nested rule stands for once flattened: its selector list with the
// parents' selectors put in, its own declarations, and the conditional at-rules around it,
// outermost first ("@media (max-width: 500px)").
struct FlatRule {
  std::string selectorText;
  std::vector<Declaration> declarations;
  std::vector<std::string> conditions;
};

// A nested rule skipped whole because it went past a limit: its prelude (with the conditions
// around it) and the limit's name and value, such as "maxNestingDepth (32)".
struct SkippedNestedRule {
  std::string prelude;
  std::string limit;
};

// Reads the block of a style rule whose "{" has been consumed, and its "}", as CSS Nesting
// reads it: declarations, nested style rules (with "&" for the parent, or relative to it), and
// nested @media, @supports, @container, @layer and @scope blocks. Returns the rules in source
// order: first the rule itself with the declarations before its first nested rule (always, even
// when it has none), then each nested rule, and the declarations that follow a nested rule as a
// rule of the parent's selector again. Other nested at-rules are skipped. A rule nested deeper
// than 32 levels, or whose resolved selectors would take the rule past 256 bytes plus 64 per byte
// of its text, is skipped whole and appended to `skipped`.
std::vector<FlatRule> flattenStyleRule(Tokenizer& tokens, std::string_view selectorText,
                                       std::vector<SkippedNestedRule>& skipped);

// Appends a flattened rule inside its conditions as CSS text, for the kept at-rules:
// "@media print{a b{name: value;name: value}} ".
void appendFlatRuleText(std::string& out, const FlatRule& rule);

}  // namespace parvane::css
