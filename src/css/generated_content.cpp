/*
 * Decides whether a rule on ::before or ::after can be written as elements, and supplies the parts
 * needed for that. writesGeneratedContent ties the steps together: pseudoSelector splits off the
 * pseudo-element, contentValue finds the declaration, and readPseudoContent decodes its strings.
 * The value is read as raw text from left to right, and the first part that is not a closed string
 * makes the whole value unsupported.
 */
#include "css/generated_content.h"

#include "base/ascii_case.h"
#include "base/utf8_text.h"
#include "css/uninlinable_rules.h"
#include "css/white_space.h"

namespace parvane::css {
namespace {

bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isCssWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Reads the string that opens `value` at `at` (its quote), resolving its escapes, into `text`;
// false when it is not closed on its line.
bool readString(std::string_view value, std::size_t& at, std::string& text) {
  char quote = value[at++];
  while (at < value.size()) {
    char c = value[at];
    if (c == quote) {
      ++at;
      return true;
    }
    // A bare line break leaves the string unclosed, whereas an escaped one, handled below,
    // continues it and adds no text.
    if (c == '\n' || c == '\r' || c == '\f') return false;
    if (c != '\\') {
      text.push_back(c);
      ++at;
      continue;
    }
    ++at;
    if (at == value.size()) return false;
    if (value[at] == '\n' || value[at] == '\r' || value[at] == '\f') {
      ++at;
      continue;
    }
    if (!isHexDigit(value[at])) {
      text.push_back(value[at++]);
      continue;
    }
    char32_t cp = 0;
    // Six digits at most keep cp within 0xFFFFFF, so it cannot overflow. For "\41 b" the digits
    // give 4 * 16 + 1 = 0x41, the letter A.
    for (int digits = 0; digits < 6 && at < value.size() && isHexDigit(value[at]); ++digits) {
      char c2 = value[at++];
      cp = cp * 16 + (c2 <= '9' ? c2 - '0' : (c2 | 0x20) - 'a' + 10);
    }
    // One white space after the digits belongs to the escape, so "\41 b" reads as "Ab".
    if (at < value.size() && isCssWhiteSpace(value[at])) ++at;
    bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
    appendUtf8(text, cp == 0 || surrogate || cp > 0x10FFFF ? char32_t{0xFFFD} : cp);
  }
  return false;
}

std::string_view withoutImportant(std::string_view value) {
  value = trimWhiteSpace(value);
  if (!isImportant(value)) return value;
  std::size_t bang = value.rfind('!');
  return trimWhiteSpace(value.substr(0, bang));
}

}  // namespace

std::optional<PseudoSelector> pseudoSelector(std::string_view selector) {
  selector = trimWhiteSpace(selector);
  // The double-colon forms must come first: "p::before" also ends in ":before", which would leave
  // "p:" and be refused below.
  static constexpr std::pair<std::string_view, GeneratedPseudo> kEndings[] = {
      {"::before", GeneratedPseudo::Before},
      {"::after", GeneratedPseudo::After},
      {":before", GeneratedPseudo::Before},
      {":after", GeneratedPseudo::After}};
  for (const auto& [ending, pseudo] : kEndings) {
    // Without this check the subtraction would wrap for a selector shorter than the ending.
    if (selector.size() < ending.size()) continue;
    std::string_view tail = selector.substr(selector.size() - ending.size());
    if (!equalsIgnoringAsciiCase(tail, ending)) continue;
    std::string_view rest = selector.substr(0, selector.size() - ending.size());
    // In ":::before" the colons name no pseudo-element.
    if (rest.ends_with(':')) return std::nullopt;
    std::string originating(rest);
    // "p > ::before" leaves "p > ", which needs a compound after the combinator and becomes "p >
    // *".
    if (originating.empty() || isCssWhiteSpace(originating.back()) || originating.back() == '>' ||
        originating.back() == '+' || originating.back() == '~') {
      originating.push_back('*');
    }
    return PseudoSelector{std::move(originating), pseudo};
  }
  return std::nullopt;
}

PseudoContent readPseudoContent(std::string_view value) {
  value = withoutImportant(value);
  if (equalsIgnoringAsciiCase(value, "none") || equalsIgnoringAsciiCase(value, "normal")) {
    return PseudoContent{PseudoContent::Kind::Nothing, {}};
  }
  PseudoContent content{PseudoContent::Kind::Text, {}};
  bool any = false;
  for (std::size_t at = 0; at < value.size();) {
    if (isCssWhiteSpace(value[at])) {
      ++at;
      continue;
    }
    // Adjacent strings accumulate, so "a" "b" gives "ab"; any other part discards the text read so
    // far.
    if ((value[at] != '"' && value[at] != '\'') || !readString(value, at, content.text)) {
      return PseudoContent{PseudoContent::Kind::Unsupported, {}};
    }
    any = true;
  }
  // An empty value ends here, while a pair of quotes with nothing between them counts as text.
  if (!any) return PseudoContent{PseudoContent::Kind::Unsupported, {}};
  return content;
}

std::optional<std::string_view> contentValue(std::span<const Declaration> declarations) {
  for (auto it = declarations.rbegin(); it != declarations.rend(); ++it) {
    if (equalsIgnoringAsciiCase(it->name.view(), "content")) return it->value;
  }
  return std::nullopt;
}

bool writesGeneratedContent(std::string_view selector, std::span<const Declaration> declarations) {
  std::optional<PseudoSelector> pseudo = pseudoSelector(selector);
  if (!pseudo || isUninlinableSelector(pseudo->originating)) return false;
  std::optional<std::string_view> content = contentValue(declarations);
  return !content || readPseudoContent(*content).kind != PseudoContent::Kind::Unsupported;
}

}  // namespace parvane::css
