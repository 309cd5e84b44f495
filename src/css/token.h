#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace parvane::css {

// The token types of CSS Syntax Level 3. The names double as the kind names of the diagnostic
// form, so their order and spelling are part of the interface.
enum class TokenKind : std::uint8_t {
  Ident,
  AtKeyword,
  Hash,    // "#" followed by a name that would not start an identifier ("unrestricted")
  IDHash,  // "#" followed by a name that would start an identifier ("id")
  QuotedString,
  UnquotedUrl,
  Delim,
  Number,
  Percentage,
  Dimension,
  WhiteSpace,
  Comment,
  Colon,
  Semicolon,
  Comma,
  IncludeMatch,    // ~=
  DashMatch,       // |=
  PrefixMatch,     // ^=
  SuffixMatch,     // $=
  SubstringMatch,  // *=
  CDO,             // <!--
  CDC,             // -->
  Function,        // name followed by "("; the "(" is part of the token
  ParenthesisBlock,
  SquareBracketBlock,
  CurlyBracketBlock,
  BadUrl,
  BadString,
  CloseParenthesis,
  CloseSquareBracket,
  CloseCurlyBracket,
};

// The text of a token: a view into the tokenizer's input, or, when escapes (or NUL characters)
// had to be decoded, a shared copy of the decoded text. Copying is cheap either way; a decoded
// copy is shared, not duplicated.
class TokenText {
 public:
  TokenText() = default;
  explicit TokenText(std::string_view view) : view_(view) {}
  explicit TokenText(std::string decoded)
      : owned_(std::make_shared<const std::string>(std::move(decoded))), view_(*owned_) {}

  std::string_view view() const { return view_; }
  operator std::string_view() const { return view_; }
  // True when the text is a decoded copy rather than a view into the input.
  bool isDecoded() const { return owned_ != nullptr; }

  bool empty() const { return view_.empty(); }
  std::size_t size() const { return view_.size(); }

  friend bool operator==(const TokenText& a, std::string_view b) { return a.view_ == b; }

 private:
  std::shared_ptr<const std::string> owned_;
  std::string_view view_;
};

// One token with its source byte range [start, end) in the tokenizer's input.
//
// Field use by kind:
// - text: Ident, AtKeyword, Hash, IDHash, Function (the name, escapes resolved); QuotedString,
//   BadString (the contents, escapes resolved); UnquotedUrl (the url, escapes resolved);
//   BadUrl (the raw text after "url("); Dimension (the unit); WhiteSpace, Comment (raw text,
//   a comment without its "/*" and "*/").
// - delim: Delim.
// - value, hasSign, intValue: Number, Percentage, Dimension. For Percentage, value is the
//   number as written (50 for "50%").
struct Token {
  TokenKind kind = TokenKind::Delim;
  std::size_t start = 0;
  std::size_t end = 0;
  TokenText text;
  char32_t delim = 0;
  double value = 0;
  bool hasSign = false;
  // Present when the number was written as an integer; clamped to the 32-bit range.
  std::optional<std::int32_t> intValue;

  // Percentage only: the value divided by 100.
  double unitValue() const { return value / 100; }

  bool is(TokenKind k) const { return kind == k; }
  bool isDelim(char32_t c) const { return kind == TokenKind::Delim && delim == c; }
  bool isWhitespaceOrComment() const {
    return kind == TokenKind::WhiteSpace || kind == TokenKind::Comment;
  }
};

// Whether the token opens a block that must be closed by a matching token: "(", "[", "{" and
// functions (closed by ")").
inline bool opensBlock(TokenKind kind) {
  return kind == TokenKind::ParenthesisBlock || kind == TokenKind::SquareBracketBlock ||
         kind == TokenKind::CurlyBracketBlock || kind == TokenKind::Function;
}

// The closing kind that matches a block-opening kind.
inline TokenKind closingKindOf(TokenKind opening) {
  switch (opening) {
    case TokenKind::SquareBracketBlock:
      return TokenKind::CloseSquareBracket;
    case TokenKind::CurlyBracketBlock:
      return TokenKind::CloseCurlyBracket;
    default:
      return TokenKind::CloseParenthesis;
  }
}

}  // namespace parvane::css
