// Markup declaration open, bogus comment and comment states.
#include "html/tokenizer/tokenizer.h"
#include "html/tokenizer/tokenizer_scan.h"

namespace parvane {

using namespace tokenizer_scan;
using S = TokenizerState;

void Tokenizer::emitComment() {
  // Text gathered so far is flushed before the comment takes its slot in the queue, so the tokens
  // keep document order.
  flushCharacters();
  queue_[queued_++] = TokenType::Comment;
}

void Tokenizer::markupDeclarationOpen() {
  if (lookingAt("--")) {
    pos_ += 2;
    comment_.clear();
    state_ = S::CommentStart;
  } else if (lookingAtIgnoringCase("doctype")) {
    pos_ += 7;
    state_ = S::Doctype;
  } else if (lookingAt("[CDATA[")) {
    pos_ += 7;
    if (allowCdata_) {
      state_ = S::CdataSection;
    } else {
      // These seven bytes are already consumed, so they are put back as text: "[CDATA[x]]>"
      // becomes a comment reading "[CDATA[x]]".
      comment_.assign("[CDATA[");
      state_ = S::BogusComment;
    }
  } else {
    // Nothing is consumed on this path, so "foo>" yields the comment "foo".
    comment_.clear();
    state_ = S::BogusComment;
  }
}

// Appends to comment_ without clearing it, because markupDeclarationOpen may have seeded it. The
// first '>' ends the comment, whatever precedes it.
void Tokenizer::bogusComment() {
  static constexpr ByteSet kStops(">");
  std::size_t stop = findFirstOf(input_, pos_, kStops);
  appendReplacingNul(comment_, input_.substr(pos_, stop - pos_));
  pos_ = stop;
  if (atEnd()) {
    emitComment();
    return emitEndOfFile();
  }
  ++pos_;
  state_ = S::Data;
  emitComment();
}

void Tokenizer::commentStart() {
  if (!atEnd() && peek() == '-') {
    ++pos_;
    state_ = S::CommentStartDash;
  } else if (!atEnd() && peek() == '>') {
    ++pos_;
    state_ = S::Data;
    emitComment();
  } else {
    state_ = S::Comment;
  }
}

// One '-' is consumed but not yet stored. A '>' here closes an empty comment, as in "<!--->"; any
// other character but a second dash shows the first was text, so it is stored and the character is
// left for comment() to read.
void Tokenizer::commentStartDash() {
  if (atEnd()) {
    emitComment();
    return emitEndOfFile();
  }
  char c = peek();
  if (c == '-') {
    ++pos_;
    state_ = S::CommentEnd;
  } else if (c == '>') {
    ++pos_;
    state_ = S::Data;
    emitComment();
  } else {
    comment_.push_back('-');
    state_ = S::Comment;
  }
}

void Tokenizer::comment() {
  static constexpr ByteSet kStops("<-");
  std::size_t stop = findFirstOf(input_, pos_, kStops);
  appendReplacingNul(comment_, input_.substr(pos_, stop - pos_));
  pos_ = stop;
  if (atEnd()) {
    emitComment();
    return emitEndOfFile();
  }
  char c = input_[pos_++];
  if (c == '<') {
    comment_.push_back('<');
    state_ = S::CommentLessThanSign;
  } else {
    // The dash is held back, recorded in state_ alone, until the next characters show whether it
    // belongs to a closing "-->".
    state_ = S::CommentEndDash;
  }
}

void Tokenizer::commentLessThanSign() {
  if (!atEnd() && peek() == '!') {
    ++pos_;
    comment_.push_back('!');
    state_ = S::CommentLessThanSignBang;
  } else if (!atEnd() && peek() == '<') {
    ++pos_;
    // A repeated '<' keeps the state, so the "<!--" inside "<<!--" is still noticed.
    comment_.push_back('<');
  } else {
    state_ = S::Comment;
  }
}

void Tokenizer::commentLessThanSignBang() {
  if (!atEnd() && peek() == '-') {
    ++pos_;
    state_ = S::CommentLessThanSignBangDash;
  } else {
    state_ = S::Comment;
  }
}

void Tokenizer::commentLessThanSignBangDash() {
  if (!atEnd() && peek() == '-') {
    ++pos_;
    state_ = S::CommentLessThanSignBangDashDash;
  } else {
    // One dash is pending, and commentEndDash stores it when ordinary text follows: "<!-a" is kept
    // whole.
    state_ = S::CommentEndDash;
  }
}

void Tokenizer::commentLessThanSignBangDashDash() {
  // Both '>' and the end of input go on to the comment end state; anything else is a nested
  // comment parse error, handled there too.
  state_ = S::CommentEnd;
}

void Tokenizer::commentEndDash() {
  if (atEnd()) {
    emitComment();
    return emitEndOfFile();
  }
  if (peek() == '-') {
    ++pos_;
    state_ = S::CommentEnd;
    return;
  }
  comment_.push_back('-');
  state_ = S::Comment;
}

// Two dashes are pending on entry. A third stores one and leaves two pending, so "a--->" gives
// "a-"; at the end of input the pending pair is dropped.
void Tokenizer::commentEnd() {
  if (atEnd()) {
    emitComment();
    return emitEndOfFile();
  }
  char c = peek();
  if (c == '>') {
    ++pos_;
    state_ = S::Data;
    emitComment();
  } else if (c == '!') {
    ++pos_;
    state_ = S::CommentEndBang;
  } else if (c == '-') {
    ++pos_;
    comment_.push_back('-');
  } else {
    comment_.append("--");
    state_ = S::Comment;
  }
}

void Tokenizer::commentEndBang() {
  if (atEnd()) {
    emitComment();
    return emitEndOfFile();
  }
  char c = peek();
  if (c == '-') {
    ++pos_;
    // The pending "--!" turned out to be text, while the dash just read may begin another closing
    // sequence and so stays pending.
    comment_.append("--!");
    state_ = S::CommentEndDash;
  } else if (c == '>') {
    ++pos_;
    state_ = S::Data;
    emitComment();
  } else {
    comment_.append("--!");
    state_ = S::Comment;
  }
}

}  // namespace parvane
