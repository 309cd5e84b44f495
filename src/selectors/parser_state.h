#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "base/atoms.h"
#include "css/tokenizer.h"
#include "selectors/parse_error.h"
#include "selectors/selector.h"

namespace parvane::selectors::detail {

// Where a selector list ends: at the end of the text, or at the ")" closing a functional
// pseudo-class (left for the caller to consume).
enum class ListEnd : bool { EndOfText, CloseParenthesis };

// Matching recurses once per compound and once per nested selector list, and so does parsing for
// nesting; these bounds keep hostile selectors from exhausting the stack.
inline constexpr int kMaxNesting = 32;
inline constexpr std::size_t kMaxMatchingDepth = 1024;

enum class ListKind : std::uint8_t {
  Complex,           // an ordinary list: any error fails the list
  ForgivingComplex,  // :is() and :where(): items that fail are dropped
  Relative,          // :has(): relative selectors, any error fails the list
};

// The recursive-descent state of one compilation: the token cursor over the text, the atom table
// names are looked up in, and whether a :has() argument is being read.
class Parser {
 public:
  Parser(std::string_view text, const AtomTable& atoms) : tokens_(text), atoms_(atoms) {}

  SelectorParseResult<SelectorList> parseList(ListKind kind, ListEnd end);

 private:
  SelectorParseResult<Selector> parseComplex(bool relative);
  std::optional<SelectorParseError> parseCompound(std::vector<Component>& compound,
                                                  Specificity& specificity);
  std::optional<SelectorParseError> parseTypeSelector(std::vector<Component>& compound,
                                                      Specificity& specificity);
  std::optional<SelectorParseError> parseAttribute(std::vector<Component>& compound);
  std::optional<SelectorParseError> parsePseudo(std::vector<Component>& compound,
                                                Specificity& specificity);
  std::optional<SelectorParseError> parseFunctionalPseudo(std::string_view name,
                                                          std::vector<Component>& compound,
                                                          Specificity& specificity);
  std::optional<SelectorParseError> parseNth(NthKind kind, bool allowsOf,
                                             std::vector<Component>& compound,
                                             Specificity& specificity);

  // The next token, stepping over comments (which separate nothing) but not over whitespace.
  std::optional<css::Token> next();
  std::optional<css::Token> peek() const;
  // Steps over whitespace and comments; true when there was whitespace.
  bool skipWhitespace();
  bool atListEnd(ListEnd end) const;
  // Consumes the ")" of a functional pseudo-class.
  std::optional<SelectorParseError> expectCloseParenthesis();
  // Moves to the next "," or ")" outside nested blocks; false when the text ends first.
  bool skipToListSeparator();

  Atom findName(std::string_view name) const { return atoms_.find(name); }
  Atom findLowercaseName(std::string_view name) const;
  SelectorParseError unexpected(const std::optional<css::Token>& token) const;

  css::Tokenizer tokens_;
  const AtomTable& atoms_;
  bool insideHas_ = false;
  // Functional pseudo-classes open around the current position.
  int nesting_ = 0;
};

}  // namespace parvane::selectors::detail
