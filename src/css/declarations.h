#pragma once

#include <optional>
#include <string_view>
#include <variant>

#include "css/block_scanner.h"
#include "css/token.h"
#include "css/tokenizer.h"

namespace parvane::css {

// One declaration as written: the property name (escapes resolved, letter case kept) and the
// raw value text after the colon, up to the ";" or the end of the block or input.
struct Declaration {
  TokenText name;
  std::string_view value;
};

// Why one item of a declaration list was rejected.
struct DeclarationError {
  enum class Kind {
    UnexpectedToken,       // token holds the token found
    EndOfInput,            // no colon, or no "{" block, before the ";" or the end
    InvalidAtRule,         // atRuleName holds the at-rule's name, without "@"
    InvalidAtRuleBody,     // not produced by DeclarationParser; kept for the error conversion
    InvalidQualifiedRule,  // a rule-shaped item with a {} block
    InvalidValue,          // declaration holds a declaration that isValidValue rejects
    Other,                 // not produced by DeclarationParser; kept for the error conversion
  };

  Kind kind = Kind::Other;
  std::optional<Token> token;
  TokenText atRuleName;
  std::optional<Declaration> declaration;
};

using DeclarationItem = std::variant<Declaration, DeclarationError>;

// Reads a declaration list one item at a time; holds no list of its own.
//
// Each item is a declaration or the error that made it unreadable; every bad item ends at its
// ";" or its {} block, so the items after it are still read. An item that starts with an
// identifier followed by a colon is always a declaration (so "a:hover { color: blue }" is the
// declaration "a"); other rule-shaped items are skipped whole as nested rules. A declaration a
// browser would drop for its value comes as an InvalidValue error that carries it.
class DeclarationParser {
 public:
  // What the tokenizer is positioned over.
  enum class Input {
    WholeText,     // a whole text such as a style attribute value; a stray "}" is skipped
    BlockContents  // the contents of a {} block whose "{" has been consumed; its "}" ends them
  };

  DeclarationParser(Tokenizer tokens, Input input) : tokens_(tokens), input_(input) {}

  // The next item; nothing once the input (or the block, whose "}" is then consumed) ends.
  std::optional<DeclarationItem> next();

  // Where reading stopped: after the block's "}" once next() has returned nothing.
  std::size_t position() const { return tokens_.position(); }

 private:
  DeclarationItem readAfterIdentifier(std::size_t itemStart, TokenText name);
  DeclarationItem readAtRule(const Token& atKeyword);
  DeclarationItem readRuleShapedItem(std::size_t itemStart);
  // Skips a rule-shaped item from itemStart: its prelude and then its ";" or {} block.
  void skipNestedRule(std::size_t itemStart);
  // Moves to the ";" or "{" that ends an item's prelude (or to the end of the input or block).
  ScanStop scanItemPrelude();
  // Moves over the ";" or the whole {} block that a prelude scan stopped before.
  void finishItem(ScanStop stop);

  Tokenizer tokens_;
  Input input_;
  bool finished_ = false;
};

// Reads the declarations of a whole text, such as a style attribute value.
inline DeclarationParser parseDeclarations(std::string_view text) {
  return DeclarationParser(Tokenizer(text), DeclarationParser::Input::WholeText);
}

// True when the value ends, as CSS reads it, with "!" and the identifier "important": letter
// case aside, white space and comments may stand around them ("red ! IMPORTANT").
bool isImportant(std::string_view value);

// The value up to the "!" of its "!important", the white space before it kept; the value itself
// when it is not important.
std::string_view importantStripped(std::string_view value);

// False for a declaration a browser drops whatever its property: one with no value (only white
// space or comments, "!important" aside) unless it is a custom property, and one that is
// "!important" twice over.
bool isValidValue(std::string_view name, std::string_view value);

}  // namespace parvane::css
