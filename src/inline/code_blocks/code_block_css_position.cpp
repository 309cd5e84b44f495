/*
 * Tracks where CSS text stands, so that a code block gets a placeholder form that fits there. Text
 * between blocks goes through observe() one character at a time. At a block, formFor() reads the
 * state without changing it, and observeBlock() then records the chosen form before more text is
 * observed.
 */
#include "inline/code_blocks/code_block_css_position.h"

#include "base/ascii_case.h"

namespace parvane {
namespace {

// A character of a CSS identifier; every non-ASCII byte counts, as in CSS.
bool isNameCharacter(char c) {
  auto byte = static_cast<unsigned char>(c);
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || byte >= 0x80;
}

bool startsWithNameCharacter(std::string_view text) {
  return !text.empty() && isNameCharacter(text.front());
}

bool nextNonWhitespaceIs(std::string_view text, char wanted) {
  for (char c : text) {
    if (!isAsciiWhitespace(c)) return c == wanted;
  }
  return false;
}

}  // namespace

bool CssPosition::holdsDeclarations() const {
  return blocks_.empty() ? rootHoldsDeclarations_ : blocks_.back();
}

void CssPosition::observe(char c) {
  char previous = previous_;
  previous_ = c;
  if (inComment_) {
    if (previous == '*' && c == '/') {
      inComment_ = false;
      // Forgotten so that an asterisk right after this slash does not open another comment.
      previous_ = 0;
    }
    return;
  }
  // The character after a backslash is literal: in "a\"b" the second quote does not end the
  // string.
  if (escaped_) {
    escaped_ = false;
    afterNameCharacter_ = true;
    return;
  }
  if (quote_ != 0) {
    if (c == '\\') escaped_ = true;
    if (c == quote_) quote_ = 0;
    afterNameCharacter_ = false;
    return;
  }
  if (previous == '/' && c == '*') {
    inComment_ = true;
    // Forgotten so that a slash right after this asterisk does not close the comment.
    previous_ = 0;
    return;
  }
  if (!preludeStarted_ && !isAsciiWhitespace(c)) {
    preludeStarted_ = true;
    preludeIsAtRule_ = c == '@';
  }
  switch (c) {
    case '"':
    case '\'':
      quote_ = c;
      break;
    case '\\':
      escaped_ = true;
      break;
    case '{':
      blocks_.push_back(!preludeIsAtRule_);
      // The colon of a nested selector such as a:hover has set this; the brace shows it began no
      // value.
      inValue_ = false;
      preludeStarted_ = false;
      break;
    case '}':
      if (!blocks_.empty()) blocks_.pop_back();
      inValue_ = false;
      preludeStarted_ = false;
      break;
    case ';':
      inValue_ = false;
      preludeStarted_ = false;
      break;
    case ':':
      if (holdsDeclarations()) inValue_ = true;
      break;
    default:
      break;
  }
  afterNameCharacter_ = isNameCharacter(c);
}

void CssPosition::observeBlock(PlaceholderForm form) {
  // Other forms leave the state alone: between rules, both blocks of `{{a}}{{b}}` become comments.
  if (form != PlaceholderForm::Token) return;
  // A token is content like a name: it starts a prelude or a declaration.
  preludeStarted_ = true;
  afterNameCharacter_ = true;
}

PlaceholderForm CssPosition::formFor(std::string_view following) const {
  if (inComment_ || quote_ != 0 || inValue_) return PlaceholderForm::Token;
  // A block that is part of a name (`--{{prefix}}-color`, `.btn-{{variant}}`) stays a token.
  if (afterNameCharacter_ || startsWithNameCharacter(following)) return PlaceholderForm::Token;
  if (holdsDeclarations()) {
    // Before `: red` the block is a property name; before ` color: red`, or at the end of the
    // text, a whole declaration.
    return nextNonWhitespaceIs(following, ':') ? PlaceholderForm::Token
                                               : PlaceholderForm::Declaration;
  }
  return PlaceholderForm::CssComment;
}

}  // namespace parvane
