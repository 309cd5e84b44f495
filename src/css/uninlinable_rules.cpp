#include "css/uninlinable_rules.h"

#include <algorithm>
#include <array>
#include <vector>

#include "base/ascii_case.h"
#include "css/generated_content.h"
#include "css/selector_text.h"
#include "css/tokenizer.h"
#include "css/white_space.h"

namespace parvane::css {
namespace {

constexpr std::array<std::string_view, 4> kLegacyPseudoElements = {"before", "after", "first-line",
                                                                   "first-letter"};

// The pseudo-classes whose state comes from the reader: the pointer, the keyboard focus, the
// history, the URL fragment, form input and media playback.
constexpr std::array<std::string_view, 17> kDynamicPseudoClasses = {
    "hover",        "focus",         "active",     "visited",      "target",    "target-within",
    "focus-within", "focus-visible", "user-valid", "user-invalid", "autofill",  "playing",
    "paused",       "fullscreen",    "modal",      "popover-open", "local-link"};

bool isOneOf(std::string_view name, std::span<const std::string_view> names) {
  return std::any_of(names.begin(), names.end(), [name](std::string_view candidate) {
    return equalsIgnoringAsciiCase(name, candidate);
  });
}

}  // namespace

bool isUninlinableSelector(std::string_view selector) {
  Tokenizer tokens(selector);
  // For each open block, whether it is the argument of :not(). There a dynamic pseudo-class
  // holds statically: the document as written has nothing hovered or focused.
  std::vector<bool> openBlocks;
  std::size_t openNots = 0;
  while (std::optional<Token> token = tokens.next()) {
    if (opensBlock(token->kind)) {
      bool isNot =
          token->kind == TokenKind::Function && equalsIgnoringAsciiCase(token->text, "not");
      openBlocks.push_back(isNot);
      openNots += isNot;
      continue;
    }
    if (token->kind == TokenKind::CloseParenthesis ||
        token->kind == TokenKind::CloseSquareBracket ||
        token->kind == TokenKind::CloseCurlyBracket) {
      if (!openBlocks.empty()) {
        openNots -= openBlocks.back();
        openBlocks.pop_back();
      }
      continue;
    }
    if (token->kind != TokenKind::Colon || openNots > 0) continue;
    std::optional<Token> name = tokens.peek();
    if (!name) return false;
    if (name->kind == TokenKind::Colon) return true;
    if (name->kind != TokenKind::Ident) continue;
    std::string_view text = name->text.view();
    if (text.starts_with('-') || isOneOf(text, kLegacyPseudoElements) ||
        isOneOf(text, kDynamicPseudoClasses)) {
      return true;
    }
  }
  return false;
}

std::optional<std::string> selectorInReaderState(std::string_view selector) {
  Tokenizer tokens(selector);
  std::vector<bool> openBlocks;
  std::size_t openNots = 0;
  std::string out;
  std::size_t copied = 0;
  while (std::optional<Token> token = tokens.next()) {
    if (opensBlock(token->kind)) {
      bool isNot =
          token->kind == TokenKind::Function && equalsIgnoringAsciiCase(token->text, "not");
      openBlocks.push_back(isNot);
      openNots += isNot;
      continue;
    }
    if (token->kind == TokenKind::CloseParenthesis ||
        token->kind == TokenKind::CloseSquareBracket ||
        token->kind == TokenKind::CloseCurlyBracket) {
      if (!openBlocks.empty()) {
        openNots -= openBlocks.back();
        openBlocks.pop_back();
      }
      continue;
    }
    if (token->kind != TokenKind::Colon || openNots > 0) continue;
    std::optional<Token> name = tokens.peek();
    if (!name || name->kind == TokenKind::Colon) return std::nullopt;
    if (name->kind != TokenKind::Ident) continue;
    std::string_view text = name->text.view();
    if (text.starts_with('-') || isOneOf(text, kLegacyPseudoElements)) return std::nullopt;
    if (!isOneOf(text, kDynamicPseudoClasses)) continue;
    out.append(selector.substr(copied, token->start - copied)).append(":is(*, ._)");
    copied = name->end;
    tokens.seek(name->end);
  }
  out.append(selector.substr(copied));
  return out;
}

void appendUninlinableRule(std::string& out, std::string_view selectorText,
                           std::span<const Declaration> declarations, bool important,
                           bool generatedContentWritten) {
  bool anyKept = false;
  for (std::string_view selector : splitSelectorList(selectorText)) {
    if (!isUninlinableSelector(selector)) continue;
    if (generatedContentWritten && writesGeneratedContent(selector, declarations)) continue;
    if (anyKept) out.append(", ");
    out.append(selector);
    anyKept = true;
  }
  if (!anyKept) return;
  out.push_back('{');
  bool first = true;
  for (const Declaration& declaration : declarations) {
    if (!first) out.push_back(';');
    first = false;
    out.append(declaration.name.view());
    out.append(": ");
    std::string_view value = trimWhiteSpace(declaration.value);
    out.append(value);
    if (important && !isImportant(value)) out.append(" !important");
  }
  out.append("} ");
}

}  // namespace parvane::css
