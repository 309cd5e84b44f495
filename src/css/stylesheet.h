#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "css/at_rule_names.h"
#include "css/declarations.h"
#include "css/nesting.h"

namespace parvane::css {

// What the stylesheet parser needs to know of the inliner's configuration.
struct StylesheetOptions {
  // Keep top-level block at-rules as text in atRuleText.
  bool keepAtRules = false;
  // Of the block at-rules, keep only those of these names.
  AtRuleNames keptAtRuleNames{};
  // Whether style rules are recorded when at-rules are kept (without keepAtRules they always
  // are): with keepAtRules and without inlineStyleTags nothing is inlined at all.
  bool inlineStyleTags = true;
  // Keep, as text in atRuleText, the rules whose selectors only a reader's browser can match
  // (:hover, ::before, ...), each with just those selectors of its list.
  bool keepUninlinable = false;
  // Mark the declarations of the kept uninlinable rules !important.
  bool importantUninlinable = false;
  // Leave out of the kept uninlinable rules the ::before and ::after that the inliner writes as
  // elements.
  bool inlinePseudoElements = false;
  // Keep the @import rules, as written, in importText.
  bool keepImports = false;
  // Read nested style rules (CSS Nesting) into the rules they stand for, instead of skipping
  // them; nested conditional at-rules are kept, flattened, when at-rules are kept.
  bool resolveNesting = false;
  // Leave out the declarations of known properties whose values do not match their grammar, as
  // a browser drops them (css/values/value_check.h).
  bool validateValues = false;

  // Whether anything is kept as text for a <style> element.
  bool keepsText() const { return keepAtRules || keepUninlinable || keepImports; }
};

// Half-open range [start, end) of indices into ParsedStylesheet::declarations.
struct DeclarationRange {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
};

// Where a kept top-level at-rule stands (also one that resolveNesting wrote around a nested
// rule, and a rule kept by keepUninlinable): its start in ParsedStylesheet::atRuleText, and the
// number of the sheet's declarations before it, which places its rules among the style rules in
// cascade order.
struct KeptAtRule {
  std::size_t textStart = 0;
  std::uint64_t declarationsBefore = 0;
};

struct StyleRule {
  // The raw prelude, from its first character that is neither white space nor in a comment up
  // to the "{" of its block; a view into the CSS text.
  std::string_view selectorText;
  DeclarationRange declarationRange;
};

// The style rules of one or more CSS texts, in the order the texts were parsed. The views inside
// refer to those texts, which must outlive it.
struct ParsedStylesheet {
  std::vector<StyleRule> rules;
  // The declarations of all rules, rule after rule; each rule's are contiguous.
  std::vector<Declaration> declarations;
  // What is kept for a <style> element besides the imports: the at-rules and uninlinable rules
  // in source order. Present exactly when anything is kept.
  std::optional<std::string> atRuleText;
  // The kept top-level at-rules of atRuleText, in its order.
  std::vector<KeptAtRule> keptAtRules;
  // The kept @import rules. An import is only valid before every other rule, so they open the
  // kept <style> element, whichever source they came from.
  std::string importText;
  // The selector texts that nesting made and the rules' views refer to; a deque, so that they
  // stay where they are as more are added. Made on first use: an empty deque already holds a
  // block of its own, which a document of many small <style> elements would pay for each.
  std::unique_ptr<std::deque<std::string>> resolvedSelectors;
  // The nested rules that a limit of nesting skipped, in source order.
  std::vector<SkippedNestedRule> skippedNestedRules;

  std::span<const Declaration> declarationsOf(const StyleRule& rule) const {
    return std::span<const Declaration>(declarations)
        .subspan(rule.declarationRange.start,
                 rule.declarationRange.end - rule.declarationRange.start);
  }
};

// Parses a CSS text into its style rules. Never fails: malformed rules and declarations are
// skipped, at-rules dropped or kept as text, rules nested in blocks skipped.
ParsedStylesheet parseStylesheet(std::string_view css, const StylesheetOptions& options);

// Parses one more CSS text on its own, as a browser parses each style sheet, and appends its rules,
// declarations and kept at-rules after those already in `sheet`: an unclosed comment, string or
// block ends with its text and never reaches into the next.
void appendStylesheet(ParsedStylesheet& sheet, std::string_view css,
                      const StylesheetOptions& options);

}  // namespace parvane::css
