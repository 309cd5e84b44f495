#include "inline/custom_properties/custom_properties_references.h"

#include "base/ascii_case.h"
#include "css/tokenizer.h"
#include "css/white_space.h"

namespace parvane {
namespace {

bool isVarFunction(const css::Token& token) {
  return token.is(css::TokenKind::Function) && equalsIgnoringAsciiCase(token.text.view(), "var");
}

bool closesBlock(css::TokenKind kind) {
  return kind == css::TokenKind::CloseParenthesis || kind == css::TokenKind::CloseSquareBracket ||
         kind == css::TokenKind::CloseCurlyBracket;
}

// Moves past the ")" that closes the function whose arguments the tokenizer is in, and returns
// where the arguments end: before that ")", or at the end of the input, which closes every open
// block.
std::size_t skipToFunctionEnd(css::Tokenizer& tokens) {
  int depth = 0;
  for (;;) {
    std::size_t before = tokens.position();
    std::optional<css::TokenKind> kind = tokens.skipToken();
    if (!kind) return before;
    if (css::opensBlock(*kind)) {
      ++depth;
    } else if (closesBlock(*kind)) {
      if (depth == 0) return before;
      --depth;
    }
  }
}

// One var() whose "var(" was read: the property name and the fallback, if a comma gave one.
struct VarReference {
  std::string_view name;
  std::optional<std::string_view> fallback;
};

// Reads "<name> [, <fallback>]? )" after "var(", and the token text the name is kept in.
std::optional<VarReference> readReference(css::Tokenizer& tokens, css::TokenText& nameText) {
  std::optional<css::Token> name = tokens.nextSignificant();
  if (!name || !name->is(css::TokenKind::Ident) || !name->text.view().starts_with("--")) {
    return std::nullopt;
  }
  nameText = name->text;
  std::optional<css::Token> after = tokens.nextSignificant();
  if (!after || after->is(css::TokenKind::CloseParenthesis)) return VarReference{nameText, {}};
  if (!after->is(css::TokenKind::Comma)) return std::nullopt;
  std::size_t start = tokens.position();
  std::size_t end = skipToFunctionEnd(tokens);
  return VarReference{nameText, css::trimWhiteSpace(tokens.slice(start, end))};
}

}  // namespace

bool containsVarReference(std::string_view value) {
  // A cheap test first: nearly every value has no "(" at all.
  if (value.find('(') == std::string_view::npos) return false;
  css::Tokenizer tokens(value);
  while (std::optional<css::Token> token = tokens.next()) {
    if (isVarFunction(*token)) return true;
  }
  return false;
}

bool substituteVarReferences(std::string_view value, CustomPropertyLookup& lookup,
                             std::string& out) {
  if (lookup.openSubstitutions_ == kMaxOpenSubstitutions) return false;
  struct Open {
    std::size_t& count;
    explicit Open(std::size_t& openCount) : count(++openCount) {}
    ~Open() { --count; }
  } open(lookup.openSubstitutions_);
  const std::size_t start = out.size();
  auto withinLength = [&] { return out.size() - start <= kMaxSubstitutedLength; };
  css::Tokenizer tokens(value);
  std::size_t copied = 0;
  while (std::optional<css::Token> token = tokens.next()) {
    if (!isVarFunction(*token)) continue;
    out.append(value.substr(copied, token->start - copied));
    css::TokenText nameText;
    std::optional<VarReference> reference = readReference(tokens, nameText);
    if (!reference) return false;
    if (std::optional<std::string_view> found = lookup.valueOf(reference->name)) {
      out.append(*found);
    } else if (!reference->fallback ||
               !substituteVarReferences(*reference->fallback, lookup, out)) {
      return false;
    }
    if (!withinLength()) return false;
    copied = tokens.position();
  }
  out.append(value.substr(copied));
  return withinLength();
}

}  // namespace parvane
