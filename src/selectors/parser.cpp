/*
 * Compiles selector text into a SelectorList in one recursive-descent pass over CSS tokens.
 * Control runs from parseSelectorList through parseList, parseComplex and parseCompound down to
 * type, attribute and pseudo-class parsing, and functional pseudo-classes call parseList again for
 * their arguments. The steps share the cursor tokens_, so what one leaves unread the next one
 * sees. An error travels up as a return value until a forgiving list drops the item or the whole
 * text fails. Specificity accumulates in the Selector being built, so a dropped item takes its
 * share with it.
 */
#include "selectors/parser.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "selectors/legacy_case_insensitive_attributes.h"
#include "selectors/parser_state.h"

namespace parvane::selectors {

namespace detail {

namespace {

using css::Token;
using css::TokenKind;

// Changes only A to Z; other bytes, including those of multi-byte UTF-8 characters, pass through,
// so the result does not depend on the locale.
std::string asciiLowercase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }
  return lower;
}

std::optional<Combinator> combinatorOf(const Token& token) {
  if (token.isDelim('>')) return Combinator::Child;
  if (token.isDelim('+')) return Combinator::NextSibling;
  if (token.isDelim('~')) return Combinator::SubsequentSibling;
  return std::nullopt;
}

// Only "=" arrives as a plain delimiter; operators such as "~=" and "|=" are single tokens. So in
// [lang|=en] the name is followed by DashMatch, not by a "|" that parseAttribute would take for a
// namespace separator.
std::optional<AttributeOperator> attributeOperatorOf(const Token& token) {
  switch (token.kind) {
    case TokenKind::Delim:
      if (token.delim == '=') return AttributeOperator::Equals;
      return std::nullopt;
    case TokenKind::IncludeMatch:
      return AttributeOperator::Includes;
    case TokenKind::DashMatch:
      return AttributeOperator::DashMatch;
    case TokenKind::PrefixMatch:
      return AttributeOperator::Prefix;
    case TokenKind::SuffixMatch:
      return AttributeOperator::Suffix;
    case TokenKind::SubstringMatch:
      return AttributeOperator::Substring;
    default:
      return std::nullopt;
  }
}

bool isNameOrStar(const std::optional<Token>& token) {
  return token && (token->kind == TokenKind::Ident || token->isDelim('*'));
}

std::size_t matchingDepth(const Selector& selector);

std::size_t deepestOf(const SelectorList& list) {
  std::size_t deepest = 0;
  for (const Selector& selector : list) deepest = std::max(deepest, matchingDepth(selector));
  return deepest;
}

std::size_t nestedDepth(const Component& component) {
  if (const auto* logical = std::get_if<LogicalSelector>(&component)) {
    return deepestOf(logical->arguments);
  }
  if (const auto* nth = std::get_if<NthSelector>(&component)) return deepestOf(nth->of);
  // A stored relative selector ends in its leading combinator and the anchor, which count as one
  // more compound: :has(a) is held as a, Descendant, anchor and has depth 2.
  if (const auto* has = std::get_if<HasSelector>(&component)) {
    std::size_t deepest = 0;
    for (const RelativeSelector& relative : has->arguments) {
      deepest = std::max(deepest, matchingDepth(relative.selector));
    }
    return deepest;
  }
  return 0;
}

// How deep matching the selector may recurse: one level per compound, plus the levels of the
// deepest selector nested in a compound, counted from that compound.
std::size_t matchingDepth(const Selector& selector) {
  // "a b:not(c d)" is stored as b, :not(c d), Descendant, a. The :not() sits in compound 1 and
  // nests 2 levels, giving 3; a is reached at level 2; the result is 3.
  std::size_t compounds = 1;
  std::size_t deepest = 0;
  for (const Component& component : selector.components) {
    if (std::holds_alternative<CombinatorComponent>(component)) {
      ++compounds;
    } else {
      deepest = std::max(deepest, compounds + nestedDepth(component));
    }
  }
  // A leftmost "*" stores no component, so the loop does not record its level: "* > b" is held as
  // b, Child, which leaves deepest at 1 but compounds at 2.
  return std::max(deepest, compounds);
}

}  // namespace

std::optional<Token> Parser::next() {
  while (true) {
    std::optional<Token> token = tokens_.next();
    if (!token || token->kind != TokenKind::Comment) return token;
  }
}

// Reads ahead on a copy of the tokenizer, so comments stepped over here are not consumed and the
// cursor stays put. Callers can therefore slice the text or remember a position without a peek
// having moved it.
std::optional<Token> Parser::peek() const {
  css::Tokenizer copy = tokens_;
  while (true) {
    std::optional<Token> token = copy.next();
    if (!token || token->kind != TokenKind::Comment) return token;
  }
}

bool Parser::skipWhitespace() {
  bool sawWhitespace = false;
  while (std::optional<Token> token = tokens_.peek()) {
    if (token->kind == TokenKind::WhiteSpace) {
      sawWhitespace = true;
    } else if (token->kind != TokenKind::Comment) {
      break;
    }
    tokens_.skipToken();
  }
  return sawWhitespace;
}

bool Parser::atListEnd(ListEnd end) const {
  std::optional<Token> token = peek();
  // End of text counts as the end even for a list that needs ")"; the caller's
  // expectCloseParenthesis then reports UnexpectedEnd.
  if (!token) return true;
  return end == ListEnd::CloseParenthesis && token->kind == TokenKind::CloseParenthesis;
}

std::optional<SelectorParseError> Parser::expectCloseParenthesis() {
  skipWhitespace();
  std::optional<Token> token = next();
  if (!token) return parseError(SelectorParseErrorKind::UnexpectedEnd);
  if (token->kind != TokenKind::CloseParenthesis) return unexpected(token);
  return std::nullopt;
}

bool Parser::skipToListSeparator() {
  // The closers of the open blocks, innermost last. Only its own mirror closes a block: were a
  // "]" to close a "(", the skip would stop inside a nested list, whose rest the caller would
  // parse again as the next item, once more at every nesting level.
  std::vector<TokenKind> closers;
  while (std::optional<Token> token = peek()) {
    // With no block open, a ")" belongs to the enclosing functional pseudo-class; it is left
    // unread like the comma, for parseList to look at.
    if (closers.empty() &&
        (token->kind == TokenKind::Comma || token->kind == TokenKind::CloseParenthesis)) {
      return true;
    }
    next();
    if (css::opensBlock(token->kind)) {
      closers.push_back(css::closingKindOf(token->kind));
    } else if (!closers.empty() && token->kind == closers.back()) {
      closers.pop_back();
    }
  }
  return false;
}

Atom Parser::findLowercaseName(std::string_view name) const {
  return atoms_.find(asciiLowercase(name));
}

SelectorParseError Parser::unexpected(const std::optional<Token>& token) const {
  if (!token) return parseError(SelectorParseErrorKind::UnexpectedEnd);
  return parseError(SelectorParseErrorKind::UnexpectedToken,
                    tokens_.slice(token->start, token->end));
}

SelectorParseResult<SelectorList> Parser::parseList(ListKind kind, ListEnd end) {
  SelectorList list;
  while (true) {
    skipWhitespace();
    // Remembered so that a forgiving list can go back, since a failed parse may stop inside a
    // nested block. In :is(:foo(a, b), c) the error comes right after ":foo(", and skipping from
    // there would take the comma between a and b for a separator.
    std::size_t itemStart = tokens_.position();
    SelectorParseResult<Selector> item = parseComplex(kind == ListKind::Relative);
    if (item) {
      list.push_back(std::move(item).value());
    } else if (kind != ListKind::ForgivingComplex) {
      return item.error();
    } else {
      // A forgiving list drops the item and goes on after it.
      tokens_.seek(itemStart);
      if (!skipToListSeparator()) return parseError(SelectorParseErrorKind::UnexpectedEnd);
    }
    std::optional<Token> separator = peek();
    // A comma commits the loop to another item, so "a," fails with EmptySelector, while :is(a,)
    // drops the empty item and keeps a.
    if (!separator || separator->kind != TokenKind::Comma) break;
    next();
  }
  // parseComplex also stops at ")", which may only end a list inside a function: at the top level
  // "a)" is rejected here.
  if (!atListEnd(end)) return unexpected(peek());
  if (list.empty() && kind != ListKind::ForgivingComplex) {
    return parseError(SelectorParseErrorKind::EmptySelector);
  }
  return list;
}

SelectorParseResult<Selector> Parser::parseComplex(bool relative) {
  skipWhitespace();
  Combinator leading = Combinator::Descendant;
  if (relative) {
    if (std::optional<Token> token = peek()) {
      if (std::optional<Combinator> combinator = combinatorOf(*token)) {
        next();
        skipWhitespace();
        leading = *combinator;
      }
    }
  }
  if (std::optional<Token> token = peek();
      !token || token->kind == TokenKind::Comma || token->kind == TokenKind::CloseParenthesis) {
    if (!token && relative) return parseError(SelectorParseErrorKind::UnexpectedEnd);
    return parseError(SelectorParseErrorKind::EmptySelector);
  }

  // Compounds are read left to right and stored right to left.
  std::vector<std::vector<Component>> compounds;
  // combinators[i] stands between compounds[i] and compounds[i + 1], so there is one combinator
  // fewer than compounds when the loop ends.
  std::vector<Combinator> combinators;
  Selector selector;
  while (true) {
    std::vector<Component> compound;
    if (auto error = parseCompound(compound, selector.specificity)) return *error;
    compounds.push_back(std::move(compound));

    // Whitespace is a combinator only if another compound follows: "a b" yields Descendant, "a >
    // b" yields Child and "a " just ends the selector. The flag is therefore kept until the next
    // token is known.
    bool sawWhitespace = skipWhitespace();
    std::optional<Token> token = peek();
    if (!token || token->kind == TokenKind::Comma || token->kind == TokenKind::CloseParenthesis) {
      break;
    }
    if (std::optional<Combinator> combinator = combinatorOf(*token)) {
      next();
      skipWhitespace();
      combinators.push_back(*combinator);
    } else if (sawWhitespace) {
      combinators.push_back(Combinator::Descendant);
    } else {
      return unexpected(token);
    }
  }

  // Reserved exactly: compiled selectors are kept, and a list of hundreds of thousands would
  // otherwise hold up to twice its components.
  std::size_t count = compounds.size() - 1 + (relative ? 2 : 0);
  // For "a > b.c" this gives 1 combinator plus 3 components, stored as b, .c, Child, a, so index 0
  // lies in the compound where matching starts.
  for (const std::vector<Component>& compound : compounds) count += compound.size();
  selector.components.reserve(count);
  for (std::size_t i = compounds.size(); i-- > 0;) {
    for (Component& component : compounds[i]) selector.components.push_back(std::move(component));
    if (i > 0) selector.components.push_back(CombinatorComponent{combinators[i - 1]});
  }
  // parseFunctionalPseudo reads the leading combinator at size() - 2, so these two must stay last
  // and in this order. "> a b" becomes b, Descendant, a, Child, anchor.
  if (relative) {
    selector.components.push_back(CombinatorComponent{leading});
    selector.components.push_back(RelativeAnchorComponent{});
  }
  return selector;
}

std::optional<SelectorParseError> Parser::parseCompound(std::vector<Component>& compound,
                                                        Specificity& specificity) {
  // A separate flag, because a lone "*" is a valid compound that adds no component.
  bool empty = true;
  std::optional<Token> token = peek();
  if (token && (token->kind == TokenKind::Ident || token->isDelim('*') || token->isDelim('|'))) {
    if (auto error = parseTypeSelector(compound, specificity)) return error;
    empty = false;
  }
  while ((token = peek())) {
    if (token->kind == TokenKind::IDHash) {
      next();
      compound.push_back(IdSelector{std::string(token->text.view())});
      ++specificity.ids;
    } else if (token->kind == TokenKind::Hash) {
      // "#" followed by something that is not an identifier, e.g. #1: not an id selector.
      return unexpected(token);
    } else if (token->isDelim('.')) {
      next();
      // No whitespace is skipped here, so ". a" is an error and not the class a.
      std::optional<Token> name = next();
      if (!name || name->kind != TokenKind::Ident) return unexpected(name);
      compound.push_back(ClassSelector{std::string(name->text.view())});
      ++specificity.classes;
    } else if (token->kind == TokenKind::SquareBracketBlock) {
      next();
      if (auto error = parseAttribute(compound)) return error;
      ++specificity.classes;
    } else if (token->kind == TokenKind::Colon) {
      next();
      // parsePseudo adds to the specificity itself, since the amount varies: :where() adds none,
      // and :is() adds that of its most specific argument.
      if (auto error = parsePseudo(compound, specificity)) return error;
    } else {
      break;
    }
    empty = false;
  }
  if (empty) return unexpected(token);
  return std::nullopt;
}

// [ns-prefix? '|'] (name | '*'), where ns-prefix is '*' or an identifier. No @namespace rule is
// ever declared, so a named prefix is an error, and an unprefixed name may be in any namespace.
std::optional<SelectorParseError> Parser::parseTypeSelector(std::vector<Component>& compound,
                                                            Specificity& specificity) {
  // Dereferenced below without a check: parseCompound calls this only after peeking an identifier,
  // "*" or "|".
  std::optional<Token> first = next();
  std::optional<Token> name = first;
  if (first->isDelim('|')) {
    compound.push_back(NamespaceSelector{ns::none});
    name = next();
    if (!isNameOrStar(name)) return unexpected(name);
  } else if (std::optional<Token> bar = peek(); bar && bar->isDelim('|')) {
    next();
    if (first->kind == TokenKind::Ident) {
      return parseError(SelectorParseErrorKind::UndeclaredPrefix, first->text.view());
    }
    // The prefix "*|" allows any namespace, which is the same as no constraint, so no component is
    // stored for it.
    name = next();
    if (!isNameOrStar(name)) return unexpected(name);
  }
  if (name->kind == TokenKind::Ident) {
    compound.push_back(
        LocalNameSelector{findName(name->text.view()), findLowercaseName(name->text.view())});
    ++specificity.types;
  }
  return std::nullopt;
}

// The contents of [...] after the "[": name, optional operator, value and flag, then "]".
std::optional<SelectorParseError> Parser::parseAttribute(std::vector<Component>& compound) {
  skipWhitespace();
  AttributeSelector attribute;
  // Unlike an element name, an unprefixed attribute name means no namespace; only "*|" widens
  // this.
  attribute.ns = NamespaceConstraint::specific(ns::none);
  bool prefixed = false;
  std::optional<Token> name = next();
  if (name && (name->isDelim('|') || name->isDelim('*'))) {
    if (name->isDelim('*')) {
      std::optional<Token> bar = next();
      if (!bar || !bar->isDelim('|')) return unexpected(bar);
      attribute.ns = NamespaceConstraint::any();
    }
    prefixed = true;
    name = next();
  } else if (name && name->kind == TokenKind::Ident) {
    if (std::optional<Token> bar = peek(); bar && bar->isDelim('|')) {
      return parseError(SelectorParseErrorKind::UndeclaredPrefix, name->text.view());
    }
  }
  if (!name || name->kind != TokenKind::Ident) return unexpected(name);
  std::string lowerName = asciiLowercase(name->text.view());
  attribute.name = findName(name->text.view());
  attribute.lowerName = atoms_.find(lowerName);

  skipWhitespace();
  std::optional<Token> token = next();
  if (!token) return unexpected(token);
  if (token->kind != TokenKind::CloseSquareBracket) {
    std::optional<AttributeOperator> op = attributeOperatorOf(*token);
    if (!op) return unexpected(token);
    attribute.op = *op;
    skipWhitespace();
    std::optional<Token> value = next();
    if (!value || (value->kind != TokenKind::Ident && value->kind != TokenKind::QuotedString)) {
      return unexpected(value);
    }
    attribute.value = std::string(value->text.view());
    bool explicitCase = false;
    skipWhitespace();
    token = next();
    if (token && token->kind == TokenKind::Ident) {
      if (equalsAsciiCaseInsensitive(token->text.view(), "i")) {
        attribute.valueCase = AttributeCase::AsciiCaseInsensitive;
      } else if (!equalsAsciiCaseInsensitive(token->text.view(), "s")) {
        return unexpected(token);
      }
      explicitCase = true;
      skipWhitespace();
      token = next();
    }
    if (!token || token->kind != TokenKind::CloseSquareBracket) return unexpected(token);
    // The HTML legacy rule applies only to an unprefixed name, and only when no flag was written.
    // An explicit "s" leaves valueCase at its default, so explicitCase is what keeps this line
    // from overriding it.
    if (!explicitCase && !prefixed && isLegacyCaseInsensitiveAttribute(lowerName)) {
      attribute.valueCase = AttributeCase::HtmlLegacy;
    }
  }
  compound.push_back(std::move(attribute));
  return std::nullopt;
}

}  // namespace detail

SelectorParseResult<SelectorList> parseSelectorList(std::string_view text, const AtomTable& atoms) {
  detail::Parser parser(text, atoms);
  SelectorParseResult<SelectorList> list =
      parser.parseList(detail::ListKind::Complex, detail::ListEnd::EndOfText);
  // Chains are measured after parsing, since a long one costs the parser a loop and not recursion.
  // Nesting was already capped by kMaxNesting, which also bounds the recursion of deepestOf. A
  // chain of 1024 plain compounds passes and one of 1025 fails.
  if (list && detail::deepestOf(list.value()) > detail::kMaxMatchingDepth) {
    return parseError(SelectorParseErrorKind::TooComplex);
  }
  return list;
}

}  // namespace parvane::selectors
