#include "css/nesting.h"

#include <array>
#include <optional>
#include <string>

#include "base/ascii_case.h"
#include "css/block_scanner.h"
#include "css/selector_text.h"
#include "css/white_space.h"

namespace parvane::css {
namespace {

// Deeper nesting is skipped whole, so that hostile input cannot exhaust the stack.
constexpr int kMaxDepth = 32;

// Every level of nesting can multiply the selectors (a list under a list) and lengthen them (a
// parent written for each "&"), so the text of a rule's resolved selectors grows exponentially
// with its depth. A nested rule whose selectors would take the rule beyond this many bytes per
// byte of its own text, plus a small allowance, is skipped whole.
constexpr std::size_t kResolvedBytesPerRuleByte = 64;
constexpr std::size_t kResolvedBytesAllowance = 256;

std::string depthLimitName() {
  return "maxNestingDepth (" + std::to_string(kMaxDepth) + ")";
}

std::string expansionLimitName() {
  return "maxResolvedSelectorBytes (" + std::to_string(kResolvedBytesAllowance) + " + " +
         std::to_string(kResolvedBytesPerRuleByte) + " per byte of the rule)";
}

constexpr std::array<std::string_view, 5> kConditionalGroupRules = {"media", "supports",
                                                                    "container", "layer", "scope"};

bool isConditionalGroupRule(std::string_view name) {
  for (std::string_view candidate : kConditionalGroupRules) {
    if (equalsIgnoringAsciiCase(name, candidate)) return true;
  }
  return false;
}

// A parent that is one compound selector can stand for "&" as written; any other is wrapped in
// :is(), which keeps its meaning and its specificity wherever "&" stands.
bool isCompound(std::string_view selector) {
  return selector.find_first_of(" \t\n>+~") == std::string_view::npos;
}

// The selector a nested selector stands for under one parent selector, or none once it would
// be longer than `budget` bytes.
std::optional<std::string> resolveAgainst(std::string_view nested, std::string_view parent,
                                          bool parentIsCompound, std::size_t budget) {
  std::string resolved;
  Tokenizer tokens(nested);
  std::size_t copied = 0;
  bool anyAmpersand = false;
  while (std::optional<Token> token = tokens.next()) {
    if (!token->isDelim('&')) continue;
    resolved.append(nested.substr(copied, token->start - copied));
    if (resolved.size() + parent.size() + 5 > budget) return std::nullopt;
    if (token->start == 0 || parentIsCompound) {
      resolved.append(parent);
    } else {
      resolved.append(":is(").append(parent).push_back(')');
    }
    copied = token->end;
    anyAmpersand = true;
  }
  if (resolved.size() + parent.size() + nested.size() + 1 > budget) return std::nullopt;
  // A nested selector without "&" is relative to its parent: "> p" and "p" alike.
  if (!anyAmpersand) return std::string(parent) + " " + std::string(nested);
  resolved.append(nested.substr(copied));
  return resolved;
}

std::string joined(const std::vector<std::string>& selectors) {
  std::string text;
  for (const std::string& selector : selectors) {
    if (!text.empty()) text.append(", ");
    text.append(selector);
  }
  return text;
}

// The selectors a nested prelude stands for under its parents, taking their bytes from
// `budget`; none when the budget runs out.
std::optional<std::vector<std::string>> resolveSelectors(std::string_view prelude,
                                                         const std::vector<std::string>& parents,
                                                         std::size_t& budget) {
  // "&" stands for :is() of the whole parent list, whose specificity is the largest of the list
  // wherever it matches: resolving against each parent alone would give each its own.
  std::string parentList;
  if (parents.size() > 1) parentList = ":is(" + joined(parents) + ")";
  std::vector<std::string> resolved;
  for (std::string_view nested : splitSelectorList(prelude)) {
    if (nested.empty()) continue;
    auto add = [&](std::string_view parent, bool compound) {
      std::optional<std::string> selector = resolveAgainst(nested, parent, compound, budget);
      if (!selector) return false;
      budget -= selector->size();
      resolved.push_back(std::move(*selector));
      return true;
    };
    if (parents.size() > 1) {
      if (!add(parentList, true)) return std::nullopt;
      continue;
    }
    for (const std::string& parent : parents) {
      if (!add(parent, isCompound(parent))) return std::nullopt;
    }
  }
  return resolved;
}

// Whether the item at the tokenizer starts with "--name:", which is a declaration whatever
// its value holds.
bool startsCustomProperty(Tokenizer tokens) {
  std::optional<Token> name = tokens.next();
  if (!name || name->kind != TokenKind::Ident || !name->text.view().starts_with("--")) return false;
  std::optional<Token> colon = tokens.nextSignificant();
  return colon && colon->kind == TokenKind::Colon;
}

class Flattener {
 public:
  Flattener(Tokenizer& tokens, std::vector<FlatRule>& out, std::vector<SkippedNestedRule>& skipped,
            std::size_t budget)
      : tokens_(tokens), out_(out), skipped_(skipped), budget_(budget) {}

  // `selectorText` is what the rules of this block's own declarations are written with.
  void readBlock(const std::vector<std::string>& parents, const std::string& selectorText,
                 int depth, bool emitEmpty) {
    std::vector<Declaration> run;
    auto flush = [&] {
      if (run.empty() && !emitEmpty) return;
      out_.push_back(FlatRule{selectorText, std::move(run), conditions_});
      run.clear();
      emitEmpty = false;
    };
    std::string_view input = tokens_.input();
    while (true) {
      tokens_.skipWhitespaceAndComments();
      if (tokens_.atEnd()) break;
      char c = input[tokens_.position()];
      if (c == '}') {
        consumeStop(tokens_);
        break;
      }
      if (c == ';') {
        consumeStop(tokens_);
        continue;
      }
      std::size_t start = tokens_.position();
      if (c == '@') {
        std::optional<Token> keyword = tokens_.peek();
        if (keyword && keyword->kind == TokenKind::AtKeyword) {
          tokens_.seek(keyword->end);
          readNestedAtRule(*keyword, parents, selectorText, depth, flush);
          continue;
        }
      }
      Tokenizer probe = tokens_;
      bool custom = startsCustomProperty(tokens_);
      ScanStop stop =
          scanToStop(probe, ScanStops{.semicolon = true, .openCurly = !custom, .closeCurly = true});
      if (stop == ScanStop::OpenCurly) {
        std::string_view prelude = trimWhiteSpace(probe.slice(start, probe.position()));
        tokens_ = probe;
        consumeStop(tokens_);
        flush();
        std::optional<std::vector<std::string>> selectors =
            resolveSelectors(prelude, parents, budget_);
        if (!selectors) {
          skip(prelude, expansionLimitName());
          consumeBlockContents(tokens_);
          continue;
        }
        if (depth >= kMaxDepth) {
          skip(prelude, depthLimitName());
          consumeBlockContents(tokens_);
          continue;
        }
        readNestedBlock(std::move(*selectors), depth);
        continue;
      }
      std::string_view text = probe.slice(start, probe.position());
      tokens_ = probe;
      if (stop == ScanStop::Semicolon) consumeStop(tokens_);
      DeclarationParser declarations = parseDeclarations(text);
      while (std::optional<DeclarationItem> item = declarations.next()) {
        if (Declaration* declaration = std::get_if<Declaration>(&*item)) {
          run.push_back(std::move(*declaration));
        }
      }
    }
    flush();
  }

 private:
  template <class Flush>
  void readNestedAtRule(const Token& keyword, const std::vector<std::string>& parents,
                        const std::string& selectorText, int depth, Flush& flush) {
    std::size_t preludeStart = tokens_.position();
    ScanStop stop =
        scanToStop(tokens_, ScanStops{.semicolon = true, .openCurly = true, .closeCurly = true});
    if (stop == ScanStop::Semicolon) consumeStop(tokens_);
    if (stop != ScanStop::OpenCurly) return;
    std::string_view prelude = trimWhiteSpace(tokens_.slice(preludeStart, tokens_.position()));
    consumeStop(tokens_);
    if (!isConditionalGroupRule(keyword.text.view()) || depth >= kMaxDepth) {
      if (depth >= kMaxDepth && isConditionalGroupRule(keyword.text.view())) {
        skip("@" + std::string(keyword.text.view()) + " " + std::string(prelude), depthLimitName());
      }
      consumeBlockContents(tokens_);
      return;
    }
    flush();
    std::string condition = "@" + std::string(keyword.text.view());
    if (!prelude.empty()) condition.append(" ").append(prelude);
    conditions_.push_back(std::move(condition));
    readBlock(parents, selectorText, depth + 1, false);
    conditions_.pop_back();
  }

  void readNestedBlock(std::vector<std::string> selectors, int depth) {
    if (selectors.empty() || depth >= kMaxDepth) {
      consumeBlockContents(tokens_);
      return;
    }
    readBlock(selectors, joined(selectors), depth + 1, false);
  }

  void skip(std::string_view prelude, std::string limit) {
    std::string text;
    for (const std::string& condition : conditions_) text.append(condition).append(" { ");
    text.append(prelude);
    skipped_.push_back(SkippedNestedRule{std::move(text), std::move(limit)});
  }

  Tokenizer& tokens_;
  std::vector<FlatRule>& out_;
  std::vector<SkippedNestedRule>& skipped_;
  // The bytes of resolved selector text the rule may still make.
  std::size_t budget_;
  std::vector<std::string> conditions_;
};

}  // namespace

std::vector<FlatRule> flattenStyleRule(Tokenizer& tokens, std::string_view selectorText,
                                       std::vector<SkippedNestedRule>& skipped) {
  std::vector<FlatRule> rules;
  std::vector<std::string> parents;
  for (std::string_view parent : splitSelectorList(selectorText)) parents.emplace_back(parent);
  Tokenizer block = tokens;
  consumeBlockContents(block);
  std::size_t ruleBytes = selectorText.size() + (block.position() - tokens.position());
  Flattener(tokens, rules, skipped, kResolvedBytesAllowance + kResolvedBytesPerRuleByte * ruleBytes)
      .readBlock(parents, std::string(selectorText), 0, true);
  return rules;
}

void appendFlatRuleText(std::string& out, const FlatRule& rule) {
  for (const std::string& condition : rule.conditions) out.append(condition).push_back('{');
  out.append(trimWhiteSpace(rule.selectorText)).push_back('{');
  bool first = true;
  for (const Declaration& declaration : rule.declarations) {
    if (!first) out.push_back(';');
    first = false;
    out.append(declaration.name.view()).append(": ").append(trimWhiteSpace(declaration.value));
  }
  out.push_back('}');
  out.append(rule.conditions.size(), '}');
  out.push_back(' ');
}

}  // namespace parvane::css
