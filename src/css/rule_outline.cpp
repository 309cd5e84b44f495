/*
 * Walks a CSS text once and records its top-level at-rules and the rules nested directly in style
 * rules, as views into that text; top-level style rules and declarations leave no entry. run()
 * looks at the first token of each top-level item and hands the item to readAtRule or
 * readQualifiedRule, which reads the block through readBlockItems. They share one tokenizer, and a
 * scan stops before its stop token, so the text is sliced first and the stop consumed afterwards.
 */
#include "css/rule_outline.h"

#include "base/ascii_case.h"
#include "css/block_scanner.h"
#include "css/white_space.h"

namespace parvane::css {
namespace {

std::string lowered(std::string_view name) {
  std::string text(name);
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }
  return text;
}

class RuleOutliner {
 public:
  explicit RuleOutliner(std::string_view css) : tokens_(css) {}

  std::vector<OutlinedRule> run() && {
    bool firstRule = true;
    while (true) {
      skipBetweenRules(tokens_);
      if (tokens_.atEnd()) break;
      std::size_t start = tokens_.position();
      std::optional<Token> first = tokens_.next();
      if (first && first->kind == TokenKind::AtKeyword) {
        // Only the first rule of the text can be the charset rule; a later @charset is recorded
        // like other at-rules.
        bool charset = firstRule && equalsIgnoringAsciiCase(first->text.view(), "charset");
        readAtRule(start, *first, charset);
      } else {
        // The token just read may open a block, as in "[title] {", so the scan starts at it again
        // to pass the brackets as a whole.
        tokens_.seek(start);
        readQualifiedRule();
      }
      firstRule = false;
    }
    return std::move(rules_);
  }

 private:
  void readAtRule(std::size_t start, const Token& atKeyword, bool charset) {
    ScanStop stop = scanToStop(tokens_, ScanStops{.semicolon = true, .openCurly = true});
    // Sliced before the stop is consumed, so "@import 'a' ;" gives "@import 'a'". An at-rule cut
    // off by the end of the text becomes a StatementAtRule.
    std::string_view text = trimTrailingWhiteSpace(tokens_.slice(start, tokens_.position()));
    bool hasBlock = stop == ScanStop::OpenCurly;
    if (stop != ScanStop::End) consumeStop(tokens_);
    if (hasBlock) consumeBlockContents(tokens_);
    if (charset) return;
    rules_.push_back(OutlinedRule{
        hasBlock ? OutlinedRule::Kind::BlockAtRule : OutlinedRule::Kind::StatementAtRule, text,
        lowered(atKeyword.text.view())});
  }

  void readQualifiedRule() {
    // A ";" is no stop here, so "a; b {" is one prelude.
    if (scanToStop(tokens_, ScanStops{.openCurly = true}) == ScanStop::End) return;
    consumeStop(tokens_);
    readBlockItems();
  }

  // Reads the items of a style rule's block up to its "}": an identifier followed by a colon
  // starts a declaration, as in the declaration parser; any other item with a {} block is a
  // nested rule.
  void readBlockItems() {
    std::string_view text = tokens_.input();
    while (true) {
      tokens_.skipWhitespaceAndComments();
      if (tokens_.atEnd()) return;
      char c = text[tokens_.position()];
      if (c == ';') {
        consumeStop(tokens_);
        continue;
      }
      if (c == '}') {
        consumeStop(tokens_);
        return;
      }
      std::size_t itemStart = tokens_.position();
      std::optional<Token> first = tokens_.next();
      if (first && first->kind == TokenKind::Ident) {
        tokens_.skipWhitespaceAndComments();
        if (!tokens_.atEnd() && text[tokens_.position()] == ':') {
          consumeStop(tokens_);
          // Without openCurly a {} block is part of the value: in "a:hover { x: y } b { } }"
          // nothing is recorded and the scan stops at the last "}".
          skipItemEnd(ScanStops{.semicolon = true, .closeCurly = true});
          continue;
        }
      }
      tokens_.seek(itemStart);
      ScanStop stop =
          scanToStop(tokens_, ScanStops{.semicolon = true, .openCurly = true, .closeCurly = true});
      if (stop == ScanStop::OpenCurly) {
        std::string_view prelude =
            trimTrailingWhiteSpace(tokens_.slice(itemStart, tokens_.position()));
        std::string name;
        if (first && first->kind == TokenKind::AtKeyword) name = lowered(first->text.view());
        rules_.push_back(OutlinedRule{OutlinedRule::Kind::NestedRule, prelude, std::move(name)});
        consumeStop(tokens_);
        // Rules deeper inside this block get no entry of their own.
        consumeBlockContents(tokens_);
      } else if (stop == ScanStop::Semicolon) {
        consumeStop(tokens_);
      }
    }
  }

  // Leaves a closing "}" in place for readBlockItems, whose loop ends on it.
  void skipItemEnd(ScanStops stops) {
    if (scanToStop(tokens_, stops) == ScanStop::Semicolon) consumeStop(tokens_);
  }

  Tokenizer tokens_;
  std::vector<OutlinedRule> rules_;
};

}  // namespace

std::vector<OutlinedRule> outlineRules(std::string_view css) {
  return RuleOutliner(css).run();
}

}  // namespace parvane::css
