/*
 * Parses what follows the ":" of a pseudo-class, appends one component to the compound being built
 * and adds its share to the specificity. parsePseudo tells pseudo-elements, plain names and
 * functions apart; parseFunctionalPseudo reads a function's argument through its ")" and hands the
 * nth family to parseNth. Arguments that are selector lists go back to parseList, so these methods
 * recurse, with nesting_ and insideHas_ recording what is open. Both are restored before an error
 * is returned, because a forgiving list may drop the failed item and go on with the same parser.
 */
#include <algorithm>
#include <string>
#include <utility>
#include <variant>

#include "selectors/parser_state.h"
#include "selectors/pseudo_class.h"

namespace parvane::selectors::detail {

namespace {

using css::Token;
using css::TokenKind;

bool nameIs(std::string_view name, std::string_view expected) {
  return equalsAsciiCaseInsensitive(name, expected);
}

// The legacy pseudo-elements that may still be written with a single colon.
bool isLegacyPseudoElement(std::string_view name) {
  return nameIs(name, "before") || nameIs(name, "after") || nameIs(name, "first-line") ||
         nameIs(name, "first-letter");
}

// An empty list, possible after a forgiving parse, yields the default Specificity. For :is(a, #b)
// the result is that of #b, whichever item later matches.
Specificity mostSpecific(const SelectorList& list) {
  Specificity highest;
  for (const Selector& selector : list) highest = std::max(highest, selector.specificity);
  return highest;
}

// The argument-free tree-structural pseudo-classes the engine handles itself.
std::optional<Component> structuralPseudoClass(std::string_view name) {
  // 0n+1 selects index 1 alone, so :first-child is stored like :nth-child(1) and needs no kind of
  // its own; the last- kinds count from the end.
  const AnPlusB first{0, 1};
  if (nameIs(name, "root")) return StructuralSelector{StructuralKind::Root};
  if (nameIs(name, "empty")) return StructuralSelector{StructuralKind::Empty};
  if (nameIs(name, "scope")) return StructuralSelector{StructuralKind::Scope};
  if (nameIs(name, "only-child")) return StructuralSelector{StructuralKind::OnlyChild};
  if (nameIs(name, "only-of-type")) return StructuralSelector{StructuralKind::OnlyOfType};
  if (nameIs(name, "first-child")) return NthSelector{NthKind::Child, first, {}, {}};
  if (nameIs(name, "last-child")) return NthSelector{NthKind::LastChild, first, {}, {}};
  if (nameIs(name, "first-of-type")) return NthSelector{NthKind::OfType, first, {}, {}};
  if (nameIs(name, "last-of-type")) return NthSelector{NthKind::LastOfType, first, {}, {}};
  return std::nullopt;
}

}  // namespace

// After the ":" of a pseudo-class.
std::optional<SelectorParseError> Parser::parsePseudo(std::vector<Component>& compound,
                                                      Specificity& specificity) {
  std::optional<Token> token = next();
  if (!token) return unexpected(token);
  if (token->kind == TokenKind::Colon) {
    std::optional<Token> name = next();
    bool named = name && (name->kind == TokenKind::Ident || name->kind == TokenKind::Function);
    return parseError(SelectorParseErrorKind::PseudoElement,
                      named ? name->text.view() : std::string_view());
  }
  if (token->kind == TokenKind::Function) {
    // nesting_ counts the functions already open, so 32 may be nested and the 33rd fails. Raising
    // and lowering it around the one call below covers every return of parseFunctionalPseudo.
    if (nesting_ == kMaxNesting) {
      return parseError(SelectorParseErrorKind::TooComplex, token->text.view());
    }
    ++nesting_;
    std::optional<SelectorParseError> error =
        parseFunctionalPseudo(token->text.view(), compound, specificity);
    --nesting_;
    return error;
  }
  if (token->kind != TokenKind::Ident) return unexpected(token);

  std::string_view name = token->text.view();
  // Tested before the name lookup, so that ":before" is reported as a pseudo-element and not as an
  // unknown pseudo-class.
  if (isLegacyPseudoElement(name)) return parseError(SelectorParseErrorKind::PseudoElement, name);
  ++specificity.classes;
  if (std::optional<Component> structural = structuralPseudoClass(name)) {
    compound.push_back(std::move(*structural));
    return std::nullopt;
  }
  std::variant<PseudoClass, SelectorParseError> own = parsePseudoClass(name);
  if (auto* error = std::get_if<SelectorParseError>(&own)) return std::move(*error);
  compound.push_back(PseudoClassSelector{std::get<PseudoClass>(own)});
  return std::nullopt;
}

// After the function token "name(" of a functional pseudo-class, through its ")".
std::optional<SelectorParseError> Parser::parseFunctionalPseudo(std::string_view name,
                                                                std::vector<Component>& compound,
                                                                Specificity& specificity) {
  if (nameIs(name, "nth-child")) return parseNth(NthKind::Child, true, compound, specificity);
  if (nameIs(name, "nth-last-child")) {
    return parseNth(NthKind::LastChild, true, compound, specificity);
  }
  if (nameIs(name, "nth-of-type")) return parseNth(NthKind::OfType, false, compound, specificity);
  if (nameIs(name, "nth-last-of-type")) {
    return parseNth(NthKind::LastOfType, false, compound, specificity);
  }

  if (nameIs(name, "lang") || nameIs(name, "dir")) {
    // One keyword, as browsers read these: no string, no list.
    skipWhitespace();
    std::optional<Token> keyword = next();
    if (!keyword || keyword->kind != TokenKind::Ident) return unexpected(keyword);
    std::string argument(keyword->text.view());
    // A list such as :lang(en, fr) fails here, at the comma.
    if (auto error = expectCloseParenthesis()) return error;
    ++specificity.classes;
    if (nameIs(name, "lang")) {
      compound.push_back(LanguageSelector{std::move(argument)});
    } else if (nameIs(argument, "ltr")) {
      compound.push_back(DirectionSelector{Direction::LeftToRight});
    } else if (nameIs(argument, "rtl")) {
      compound.push_back(DirectionSelector{Direction::RightToLeft});
    } else {
      // Another keyword is not an error: it compiles to a selector that holds no direction.
      compound.push_back(DirectionSelector{std::nullopt});
    }
    return std::nullopt;
  }

  std::size_t argumentStart = tokens_.position();
  if (nameIs(name, "has")) {
    if (insideHas_) return parseError(SelectorParseErrorKind::NestedHas, name);
    // Stays set through functions nested in the argument, so :has(:not(:has(a))) is refused as
    // well.
    insideHas_ = true;
    SelectorParseResult<SelectorList> arguments =
        parseList(ListKind::Relative, ListEnd::CloseParenthesis);
    // Cleared before the error check: in :is(:has(:foo), :has(a)) the first item is dropped, and
    // the second would otherwise be rejected as nested.
    insideHas_ = false;
    if (!arguments) return arguments.error();
    // The argument text up to but not including ")", so it has to be cut before that token is
    // consumed. Results of :has() are cached under this key: equal text shares them, and different
    // spacing makes a separate key.
    std::string key(tokens_.slice(argumentStart, tokens_.position()));
    if (auto error = expectCloseParenthesis()) return error;
    HasSelector has;
    has.key = std::move(key);
    specificity += mostSpecific(arguments.value());
    for (Selector& selector : arguments.value()) {
      // Components end with [leading combinator, anchor]; the combinators before tell how far
      // from the anchor a match may lie.
      const std::vector<Component>& components = selector.components;
      // parseComplex stores both trailing components for each item of a relative list, so the size
      // is at least 2.
      Combinator leading =
          std::get<CombinatorComponent>(components[components.size() - 2]).combinator;
      bool reachesDescendants = false;
      bool reachesLaterSiblings = false;
      // Stops short of those two, so only combinators inside the argument count. For "> a b + c"
      // the components are c, NextSibling, b, Descendant, a, Child, anchor: indices 0 to 4 are
      // read, both flags become true and leading is Child, so a search must go below the children.
      for (std::size_t i = 0; i + 2 < components.size(); ++i) {
        if (const auto* combinator = std::get_if<CombinatorComponent>(&components[i])) {
          bool downward = combinator->combinator == Combinator::Descendant ||
                          combinator->combinator == Combinator::Child;
          reachesDescendants |= downward;
          reachesLaterSiblings |= !downward;
        }
      }
      has.arguments.push_back(
          RelativeSelector{std::move(selector), leading, reachesDescendants, reachesLaterSiblings});
    }
    compound.push_back(std::move(has));
    return std::nullopt;
  }

  LogicalKind kind;
  if (nameIs(name, "not")) {
    kind = LogicalKind::Not;
  } else if (nameIs(name, "is")) {
    kind = LogicalKind::Is;
  } else if (nameIs(name, "where")) {
    kind = LogicalKind::Where;
  } else {
    return parseError(SelectorParseErrorKind::UnsupportedPseudoClass, name);
  }
  // :is() and :where() take forgiving selector lists; :not() does not.
  ListKind listKind = kind == LogicalKind::Not ? ListKind::Complex : ListKind::ForgivingComplex;
  SelectorParseResult<SelectorList> arguments = parseList(listKind, ListEnd::CloseParenthesis);
  if (!arguments) return arguments.error();
  if (auto error = expectCloseParenthesis()) return error;
  // :where() adds nothing, not even for its most specific argument.
  if (kind != LogicalKind::Where) specificity += mostSpecific(arguments.value());
  compound.push_back(LogicalSelector{kind, std::move(arguments).value()});
  return std::nullopt;
}

// The argument of an nth pseudo-class: An+B, then for :nth-child() and :nth-last-child() an
// optional "of" and a selector list, then ")". The pseudo-class counts once, plus the most
// specific selector of the "of" list.
std::optional<SelectorParseError> Parser::parseNth(NthKind kind, bool allowsOf,
                                                   std::vector<Component>& compound,
                                                   Specificity& specificity) {
  std::optional<AnPlusB> step = parseAnPlusB(tokens_);
  if (!step) return parseError(SelectorParseErrorKind::InvalidAnPlusB);
  NthSelector nth{kind, *step, {}, {}};
  // :nth-child(2n of #a, b) adds one class here and one id for #a below.
  ++specificity.classes;
  std::optional<Token> token = peek();
  if (allowsOf && token && token->kind == TokenKind::Ident && nameIs(token->text.view(), "of")) {
    next();
    std::size_t listStart = tokens_.position();
    SelectorParseResult<SelectorList> of = parseList(ListKind::Complex, ListEnd::CloseParenthesis);
    if (!of) return of.error();
    // Starts right after "of" and ends before ")", so " .a" is the key for :nth-child(2 of .a).
    nth.ofKey = std::string(tokens_.slice(listStart, tokens_.position()));
    specificity += mostSpecific(of.value());
    nth.of = std::move(of).value();
  } else if (token && token->kind != TokenKind::CloseParenthesis) {
    // Also catches "of" where it is not allowed, as in :nth-of-type(2n of a). Text that ends at
    // this point is left to expectCloseParenthesis, which reports UnexpectedEnd.
    return parseError(SelectorParseErrorKind::InvalidAnPlusB);
  }
  if (auto error = expectCloseParenthesis()) return error;
  compound.push_back(std::move(nth));
  return std::nullopt;
}

}  // namespace parvane::selectors::detail
