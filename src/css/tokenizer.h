#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "css/token.h"

namespace parvane::css {

// A CSS Syntax Level 3 tokenizer: a cursor over its input whose whole state is the byte offset
// of the next token. Copying it saves the position; assigning the copy back (or seek) restores
// it, which is how parsers look ahead and rewind.
//
// The input is read as it is, without the standard's preprocessing pass: CR, FF and CR LF count
// as newlines where they are met, and a NUL counts as U+FFFD (an identifier character), so that
// token texts can stay views into the input. A text that contains escapes or NULs is decoded
// into a shared copy instead.
class Tokenizer {
 public:
  explicit Tokenizer(std::string_view input, std::size_t position = 0)
      : input_(input), position_(position) {}

  std::string_view input() const { return input_; }
  std::size_t position() const { return position_; }
  void seek(std::size_t position) { position_ = position; }
  bool atEnd() const { return position_ >= input_.size(); }

  std::string_view slice(std::size_t start, std::size_t end) const {
    return input_.substr(start, end - start);
  }
  std::string_view sliceFrom(std::size_t start) const { return input_.substr(start); }

  // The next token, whitespace and comments included; nothing at the end of the input.
  std::optional<Token> next();
  // The next token that is neither whitespace nor a comment.
  std::optional<Token> nextSignificant();
  // The token next() would return, without moving.
  std::optional<Token> peek() const;
  // Moves over whitespace and comments.
  void skipWhitespaceAndComments();
  // Moves over one token (whitespace and comments included) without decoding its text or
  // number; returns its kind, or nothing at the end of the input. For scanning over values.
  std::optional<TokenKind> skipToken();

 private:
  template <bool decode>
  TokenKind scan(Token* token);

  // Without decode, the token is not written to at all (and may be null).
  template <bool decode>
  TokenKind scanIdentLike(std::size_t start, Token* token);
  template <bool decode>
  TokenKind scanUrl(std::size_t start, Token* token);
  template <bool decode>
  TokenKind scanNumeric(std::size_t start, Token* token);
  template <bool decode>
  TokenKind scanString(char quote, Token* token);

  std::string_view input_;
  std::size_t position_;
};

}  // namespace parvane::css
