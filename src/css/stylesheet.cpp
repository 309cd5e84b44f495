/*
 * Turns CSS text into style rules, their declarations and the at-rules kept as text, all appended
 * to one ParsedStylesheet. A parser object made for a single text walks it from rule to rule and
 * hands each to the at-rule or the qualified-rule path; the latter goes through flattenStyleRule
 * when nesting is resolved. Rules point into the shared declaration vector by index range, and
 * kept text records how many declarations preceded it, so declarations must be appended in source
 * order. That count lets text and rules be put back into cascade order later.
 */
#include "css/stylesheet.h"

#include <algorithm>
#include <cmath>

#include "base/ascii_case.h"
#include "css/at_rules.h"
#include "css/block_scanner.h"
#include "css/nesting.h"
#include "css/uninlinable_rules.h"
#include "css/values/value_check.h"
#include "css/white_space.h"

namespace parvane::css {
namespace {

// Room for one declaration per 30 bytes of CSS, and a rule per three declarations. A short text
// gets room for one: a document may hold a hundred thousand <style> elements of one rule each,
// and the vectors grow by doubling past the guess anyway.
std::size_t declarationCapacity(std::size_t cssLength) {
  // 90 bytes give 3 and 10 bytes round to 0, which max raises to 1.
  return std::max<std::size_t>(
      static_cast<std::size_t>(std::llround(static_cast<double>(cssLength) / 30.0)), 1);
}

// Whether the item at the tokenizer starts like a custom property declaration ("--name:"),
// which is no qualified rule.
bool startsLikeCustomProperty(Tokenizer tokens) {
  // A name that starts with "--" is written with a "-" or an escape first.
  char c = tokens.input()[tokens.position()];
  // The tokenizer is taken by value, so looking ahead here leaves the caller's position alone.
  // Indexing the input needs a position before its end, which run() checks first.
  if (c != '-' && c != '\\') return false;
  std::optional<Token> first = tokens.next();
  if (!first || first->kind != TokenKind::Ident || !first->text.view().starts_with("--")) {
    return false;
  }
  std::optional<Token> second = tokens.nextSignificant();
  return second && second->kind == TokenKind::Colon;
}

// Reserves room for the declarations and rules of `cssLength` more bytes of CSS, at least doubling
// what is reserved so that appending many small texts stays linear.
void reserveFor(ParsedStylesheet& sheet, std::size_t cssLength) {
  std::size_t declarations = sheet.declarations.size() + declarationCapacity(cssLength);
  if (declarations > sheet.declarations.capacity()) {
    // Reserving just the sum could reallocate on every append: with 100 slots full and a guess of
    // 1, this asks for 200 rather than 101.
    sheet.declarations.reserve(std::max(declarations, 2 * sheet.declarations.capacity()));
  }
  std::size_t rules =
      sheet.rules.size() + std::max<std::size_t>(declarationCapacity(cssLength) / 3, 1);
  if (rules > sheet.rules.capacity()) {
    sheet.rules.reserve(std::max(rules, 2 * sheet.rules.capacity()));
  }
}

class StylesheetParser {
 public:
  StylesheetParser(ParsedStylesheet& sheet, std::string_view css, const StylesheetOptions& options)
      : tokens_(css), options_(options), sheet_(sheet) {
    reserveFor(sheet_, css.size());
    // Later code dereferences atRuleText unchecked wherever an option keeps text, so it must exist
    // from here on. Text from earlier appends stays, as emplace would discard it.
    if (options.keepsText() && !sheet_.atRuleText) sheet_.atRuleText.emplace();
  }

  void run() && {
    while (true) {
      skipBetweenRules(tokens_);
      if (tokens_.atEnd()) break;
      std::optional<Token> atKeyword;
      // Only an "@" can start an at-keyword, so other rules are spared the peek. An "@" without a
      // name after it is a Delim and is read as the start of a qualified rule.
      if (tokens_.input()[tokens_.position()] == '@') atKeyword = tokens_.peek();
      if (atKeyword && atKeyword->kind == TokenKind::AtKeyword) {
        tokens_.seek(atKeyword->end);
        readAtRule(*atKeyword);
      } else {
        anyRuleRead_ = true;
        readQualifiedRule();
      }
    }
  }

 private:
  void readAtRule(const Token& atKeyword) {
    // The flag belongs to this parser, so every appended text has its own first rule. A later
    // @charset is treated like other at-rules.
    bool isFirstRule = !anyRuleRead_;
    anyRuleRead_ = true;
    if (isFirstRule && equalsIgnoringAsciiCase(atKeyword.text.view(), "charset")) {
      consumeTopLevelAtRule(tokens_, atKeyword, nullptr);
      return;
    }
    if (options_.keepImports && equalsIgnoringAsciiCase(atKeyword.text.view(), "import")) {
      consumeTopLevelAtRule(tokens_, atKeyword, nullptr);
      std::string_view rule =
          trimTrailingWhiteSpace(tokens_.slice(atKeyword.start, tokens_.position()));
      sheet_.importText.append(rule);
      // An import cut off by the end of the text still needs its ";" before what follows it.
      if (!rule.ends_with(';')) sheet_.importText.push_back(';');
      sheet_.importText.push_back(' ');
      return;
    }
    bool keep = options_.keepAtRules && options_.keptAtRuleNames.lists(atKeyword.text.view());
    std::size_t keptBefore = keep ? sheet_.atRuleText->size() : 0;
    consumeTopLevelAtRule(tokens_, atKeyword, keep ? &*sheet_.atRuleText : nullptr);
    // Consuming may append nothing, and then no entry is made, so that entries always have text of
    // their own.
    if (keep && sheet_.atRuleText->size() > keptBefore) {
      sheet_.keptAtRules.push_back(KeptAtRule{keptBefore, sheet_.declarations.size()});
    }
  }

  void readQualifiedRule() {
    // This also catches a prelude such as "--a:hover", which is dropped together with its block.
    if (startsLikeCustomProperty(tokens_)) {
      if (scanToStop(tokens_, ScanStops{.openCurly = true}) == ScanStop::OpenCurly) {
        consumeStop(tokens_);
        consumeBlockContents(tokens_);
      }
      return;
    }
    std::size_t preludeStart = tokens_.position();
    if (scanToStop(tokens_, ScanStops{.openCurly = true}) == ScanStop::End) return;
    std::string_view selectorText = tokens_.slice(preludeStart, tokens_.position());
    consumeStop(tokens_);
    if (options_.resolveNesting) return readFlattenedRules(selectorText);

    bool recordRule = !options_.keepAtRules || options_.inlineStyleTags;
    // Uninlinable rules are written out from the parsed declarations, so these are needed even
    // when the rule itself is not recorded.
    bool readDeclarations = recordRule || options_.keepUninlinable;
    std::uint64_t start = sheet_.declarations.size();
    DeclarationParser block(tokens_, DeclarationParser::Input::BlockContents);
    while (std::optional<DeclarationItem> item = block.next()) {
      // The loop still runs to the end of the block, because its final position is where the next
      // rule is looked for.
      if (!readDeclarations) continue;
      Declaration* declaration = std::get_if<Declaration>(&*item);
      if (declaration && keeps(*declaration))
        sheet_.declarations.push_back(std::move(*declaration));
    }
    tokens_.seek(block.position());
    if (options_.keepUninlinable) {
      keepUninlinable(selectorText, start);
      // Must follow keepUninlinable, which reads these declarations from the vector.
      if (!recordRule) sheet_.declarations.resize(start);
    }
    if (recordRule) {
      // With 5 declarations before and 2 kept here, the range is [5, 7). A rule left without
      // declarations is still recorded, with an empty range.
      sheet_.rules.push_back(StyleRule{selectorText, {start, sheet_.declarations.size()}});
    }
  }

  void readFlattenedRules(std::string_view selectorText) {
    bool recordRule = !options_.keepAtRules || options_.inlineStyleTags;
    for (FlatRule& flat : flattenStyleRule(tokens_, selectorText, sheet_.skippedNestedRules)) {
      // A rule under conditions never becomes a StyleRule: it is kept as text or dropped.
      if (!flat.conditions.empty()) {
        if (options_.keepAtRules && keepsConditions(flat)) {
          std::size_t keptBefore = sheet_.atRuleText->size();
          appendFlatRuleText(*sheet_.atRuleText, flat);
          sheet_.keptAtRules.push_back(KeptAtRule{keptBefore, sheet_.declarations.size()});
        }
        continue;
      }
      // An unchanged selector can go on viewing the CSS text; one that nesting rewrote is stored
      // in the sheet, since the rule holds only a view.
      std::string_view selector = flat.selectorText == selectorText
                                      ? selectorText
                                      : resolvedSelectors().emplace_back(flat.selectorText);
      std::uint64_t start = sheet_.declarations.size();
      for (Declaration& declaration : flat.declarations) {
        if (keeps(declaration)) sheet_.declarations.push_back(std::move(declaration));
      }
      if (options_.keepUninlinable) keepUninlinable(selector, start);
      if (recordRule) {
        sheet_.rules.push_back(StyleRule{selector, {start, sheet_.declarations.size()}});
      } else {
        sheet_.declarations.resize(start);
      }
    }
  }

  std::deque<std::string>& resolvedSelectors() {
    if (!sheet_.resolvedSelectors)
      sheet_.resolvedSelectors = std::make_unique<std::deque<std::string>>();
    return *sheet_.resolvedSelectors;
  }

  // Keeps the uninlinable selectors of a rule whose declarations start at `start`, in their
  // place in cascade order.
  void keepUninlinable(std::string_view selectorText, std::uint64_t start) {
    std::size_t keptBefore = sheet_.atRuleText->size();
    appendUninlinableRule(*sheet_.atRuleText, selectorText,
                          std::span<const Declaration>(sheet_.declarations).subspan(start),
                          options_.importantUninlinable, options_.inlinePseudoElements);
    if (sheet_.atRuleText->size() > keptBefore) {
      // The rule's own declarations are already in the vector, so its place is `start`, not the
      // current size: 5, not 7, for a rule that holds [5, 7).
      sheet_.keptAtRules.push_back(KeptAtRule{keptBefore, start});
    }
  }

  // Whether every at-rule around a flattened rule is of a kept name.
  bool keepsConditions(const FlatRule& flat) const {
    return std::all_of(flat.conditions.begin(), flat.conditions.end(),
                       [&](std::string_view condition) {
                         // Drops the "@", then cuts at the first white space, "(" or "/":
                         // "@media(width>1px)" gives "media". The condition must not be empty, or
                         // substr throws.
                         std::string_view name = condition.substr(1);
                         name = name.substr(0, name.find_first_of(" \t\n\r\f(/"));
                         return options_.keptAtRuleNames.lists(name);
                       });
  }

  bool keeps(const Declaration& declaration) const {
    // Only a verdict of Invalid drops a declaration; any other result keeps it.
    return !options_.validateValues ||
           values::checkDeclaration(declaration.name.view(), declaration.value) !=
               values::Validity::Invalid;
  }

  Tokenizer tokens_;
  // Held by reference, like the sheet, so both must outlive the parser.
  const StylesheetOptions& options_;
  ParsedStylesheet& sheet_;
  bool anyRuleRead_ = false;
};

}  // namespace

ParsedStylesheet parseStylesheet(std::string_view css, const StylesheetOptions& options) {
  ParsedStylesheet sheet;
  appendStylesheet(sheet, css, options);
  return sheet;
}

void appendStylesheet(ParsedStylesheet& sheet, std::string_view css,
                      const StylesheetOptions& options) {
  // A fresh parser per text starts with its own tokenizer and first-rule flag; only the sheet
  // carries over.
  StylesheetParser(sheet, css, options).run();
}

}  // namespace parvane::css
