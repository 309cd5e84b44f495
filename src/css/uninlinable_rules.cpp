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

// What follows a ":" of a selector outside the argument of :not(), where a dynamic pseudo-class
// holds statically (the document as written has nothing hovered or focused).
enum class PseudoPart {
  // A pseudo-element, legacy or vendor-prefixed pseudo-class, or a ":" at the end: no element of
  // the document is selected by it as such.
  Outside,
  // A pseudo-class of the reader's state (kDynamicPseudoClasses).
  State,
};

// Calls `visit(colon, name, part)` for each such ":" and its name token, in order, while it
// returns true; the ":" of other pseudo-classes are passed over.
template <class Visit>
void forEachUndecidedPseudo(std::string_view selector, Visit visit) {
  Tokenizer tokens(selector);
  // For each open block, whether it is the argument of :not().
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
    if (!name || name->kind == TokenKind::Colon) {
      visit(*token, name, PseudoPart::Outside);
      return;
    }
    if (name->kind != TokenKind::Ident) continue;
    std::string_view text = name->text.view();
    if (text.starts_with('-') || isOneOf(text, kLegacyPseudoElements)) {
      if (!visit(*token, name, PseudoPart::Outside)) return;
    } else if (isOneOf(text, kDynamicPseudoClasses)) {
      if (!visit(*token, name, PseudoPart::State)) return;
      tokens.seek(name->end);
    }
  }
}

}  // namespace

bool isUninlinableSelector(std::string_view selector) {
  bool uninlinable = false;
  forEachUndecidedPseudo(selector, [&](const Token&, const std::optional<Token>& name, PseudoPart) {
    // A ":" at the end is a selector no browser reads, not one it cannot decide.
    uninlinable = name.has_value();
    return false;
  });
  return uninlinable;
}

std::optional<std::string> selectorInReaderState(std::string_view selector) {
  std::string out;
  std::size_t copied = 0;
  bool selectsElements = true;
  forEachUndecidedPseudo(
      selector, [&](const Token& colon, const std::optional<Token>& name, PseudoPart part) {
        if (part == PseudoPart::Outside) {
          selectsElements = false;
          return false;
        }
        out.append(selector.substr(copied, colon.start - copied)).append(":is(*, ._)");
        copied = name->end;
        return true;
      });
  if (!selectsElements) return std::nullopt;
  return out.append(selector.substr(copied));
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
