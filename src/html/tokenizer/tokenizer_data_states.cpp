// Data, RCDATA, RAWTEXT, script data (with its escaped states), PLAINTEXT and CDATA sections.
#include "html/tokenizer/tokenizer.h"
#include "html/tokenizer/tokenizer_scan.h"

namespace parvane {

using namespace tokenizer_scan;
using S = TokenizerState;

namespace {
constexpr ByteSet kDataStops("<&");
constexpr ByteSet kRcdataStops("<&");
constexpr ByteSet kRawtextStops("<");
// With no stops, findFirstOf returns the input's size, so plaintext() takes everything that is
// left.
constexpr ByteSet kPlaintextStops("");
constexpr ByteSet kEscapedStops("-<");
}  // namespace

// Runs of ordinary text are appended in one piece. In the data state a NUL stays in the text (the
// tree builder decides what becomes of it); in the other text states it becomes U+FFFD.
void Tokenizer::data() {
  std::size_t stop = findFirstOf(input_, pos_, kDataStops);
  appendInput(pos_, stop);
  pos_ = stop;
  if (atEnd()) return emitEndOfFile();
  char c = input_[pos_++];
  if (c == '<') {
    state_ = S::TagOpen;
    return tagOpen();
  }
  // The '&' has to be consumed first, since consumeCharacterReference takes it to be at pos_ - 1.
  consumeCharacterReference(false);
}

// Appends the run of text up to the next byte in `stops` (NULs become U+FFFD). Returns false
// when the run reached the end of input, having queued the end-of-file token.
bool Tokenizer::consumeTextRun(const tokenizer_scan::ByteSet& stops) {
  std::size_t stop = findFirstOf(input_, pos_, stops);
  // Each pass handles the text up to one NUL: "a\0b" is appended as "a", U+FFFD, "b". Pieces
  // without a NUL go through appendInput as ranges of the input.
  while (pos_ < stop) {
    std::size_t nul = input_.substr(pos_, stop - pos_).find('\0');
    if (nul == std::string_view::npos) {
      appendInput(pos_, stop);
      break;
    }
    appendInput(pos_, pos_ + nul);
    appendText(kReplacementCharacter);
    pos_ += nul + 1;
  }
  // After the break pos_ is still at the start of the last piece, so it has to be moved to the
  // stop here.
  pos_ = stop;
  if (!atEnd()) return true;
  emitEndOfFile();
  return false;
}

void Tokenizer::rcdata() {
  if (!consumeTextRun(kRcdataStops)) return;
  char c = input_[pos_++];
  if (c == '<') {
    state_ = S::RcdataLessThanSign;
  } else {
    consumeCharacterReference(false);
  }
}

void Tokenizer::rawtext() {
  if (!consumeTextRun(kRawtextStops)) return;
  // The stop set holds '<' alone, so the byte needs no test. It is not appended yet, because it
  // may open an end tag; textLessThanSign appends it if it does not.
  ++pos_;
  state_ = S::RawtextLessThanSign;
}

void Tokenizer::scriptData() {
  if (!consumeTextRun(kRawtextStops)) return;
  ++pos_;
  state_ = S::ScriptDataLessThanSign;
}

void Tokenizer::plaintext() {
  consumeTextRun(kPlaintextStops);
}

void Tokenizer::scriptDataEscaped() {
  if (!consumeTextRun(kEscapedStops)) return;
  char c = input_[pos_++];
  if (c == '-') {
    state_ = S::ScriptDataEscapedDash;
    // A dash is text in any case and is appended at once, whereas '<' is held back because an end
    // tag may follow.
    appendInput(pos_ - 1, pos_);
  } else {
    state_ = S::ScriptDataEscapedLessThanSign;
  }
}

void Tokenizer::scriptDataDoubleEscaped() {
  if (!consumeTextRun(kEscapedStops)) return;
  char c = input_[pos_++];
  state_ = c == '-' ? S::ScriptDataDoubleEscapedDash : S::ScriptDataDoubleEscapedLessThanSign;
  // Unlike in the escaped state, '<' is appended at once too: an end tag is not recognised at this
  // level, so both bytes are text.
  appendInput(pos_ - 1, pos_);
}

// Expects '<' at pos_ - 1, consumed but not appended. If neither '/' nor a script's '!' follows,
// the '<' becomes text and the next character is left for textState to read.
void Tokenizer::textLessThanSign(TokenizerState endTagOpen, TokenizerState textState) {
  if (!atEnd() && peek() == '/') {
    ++pos_;
    temporaryBuffer_.clear();
    state_ = endTagOpen;
    return;
  }
  if (textState == S::ScriptData && !atEnd() && peek() == '!') {
    ++pos_;
    appendInput(pos_ - 2, pos_);
    state_ = S::ScriptDataEscapeStart;
    return;
  }
  appendInput(pos_ - 1, pos_);
  state_ = textState;
}

void Tokenizer::textEndTagOpen(TokenizerState endTagName, TokenizerState textState) {
  if (!atEnd() && isAsciiAlpha(peek())) {
    startTag(true);
    state_ = endTagName;
    return;
  }
  // Both "</" are still unappended, hence the two bytes. The character after them is not consumed.
  appendInput(pos_ - 2, pos_);
  state_ = textState;
}

// Takes one letter per call. temporaryBuffer_ grows by one for each letter consumed after "</", so
// its size locates the '<' again: for "</ab1" it is 2 when pos_ reaches '1', and the range starts
// at pos_ - 4. Whitespace, '/' or '>' ends the tag just when appropriateEndTag() holds; otherwise
// it falls through and the whole run is text.
void Tokenizer::textEndTagName(TokenizerState textState) {
  if (!atEnd()) {
    char c = peek();
    if (isTokenizerWhitespace(c) && appropriateEndTag()) {
      ++pos_;
      state_ = S::BeforeAttributeName;
      return;
    }
    if (c == '/' && appropriateEndTag()) {
      ++pos_;
      state_ = S::SelfClosingStartTag;
      return;
    }
    if (c == '>' && appropriateEndTag()) {
      ++pos_;
      state_ = S::Data;
      return emitTag();
    }
    if (isAsciiAlpha(c)) {
      ++pos_;
      tag_.name.push_back(toAsciiLower(c));
      temporaryBuffer_.push_back(c);
      return;
    }
  }
  // Not the end tag that closes this text: "</" and the buffered letters are text after all.
  appendInput(pos_ - 2 - temporaryBuffer_.size(), pos_);
  state_ = textState;
}

void Tokenizer::scriptDataEscapeStart() {
  if (!atEnd() && peek() == '-') {
    ++pos_;
    appendInput(pos_ - 1, pos_);
    state_ = S::ScriptDataEscapeStartDash;
    return;
  }
  state_ = S::ScriptData;
}

void Tokenizer::scriptDataEscapeStartDash() {
  if (!atEnd() && peek() == '-') {
    ++pos_;
    appendInput(pos_ - 1, pos_);
    // Both dashes of "<!--" count as the pair that may precede '>', so "<!-->" returns to plain
    // script data at once.
    state_ = S::ScriptDataEscapedDashDash;
    return;
  }
  state_ = S::ScriptData;
}

void Tokenizer::scriptDataEscapedDash() {
  if (atEnd()) return emitEndOfFile();
  char c = input_[pos_++];
  if (c == '-') {
    appendInput(pos_ - 1, pos_);
    state_ = S::ScriptDataEscapedDashDash;
  } else if (c == '<') {
    // The '<' is not appended here; scriptDataEscapedLessThanSign does that unless '/' follows.
    state_ = S::ScriptDataEscapedLessThanSign;
  } else if (c == '\0') {
    appendText(kReplacementCharacter);
    state_ = S::ScriptDataEscaped;
  } else {
    appendInput(pos_ - 1, pos_);
    state_ = S::ScriptDataEscaped;
  }
}

void Tokenizer::scriptDataEscapedDashDash() {
  if (atEnd()) return emitEndOfFile();
  char c = input_[pos_++];
  if (c == '-') {
    // Further dashes keep the state, so "--->" leaves the escaped text just as "-->" does.
    appendInput(pos_ - 1, pos_);
  } else if (c == '<') {
    state_ = S::ScriptDataEscapedLessThanSign;
  } else if (c == '>') {
    appendInput(pos_ - 1, pos_);
    state_ = S::ScriptData;
  } else if (c == '\0') {
    appendText(kReplacementCharacter);
    state_ = S::ScriptDataEscaped;
  } else {
    appendInput(pos_ - 1, pos_);
    state_ = S::ScriptDataEscaped;
  }
}

void Tokenizer::scriptDataEscapedLessThanSign() {
  if (!atEnd() && peek() == '/') {
    ++pos_;
    temporaryBuffer_.clear();
    state_ = S::ScriptDataEscapedEndTagOpen;
    return;
  }
  appendInput(pos_ - 1, pos_);
  if (!atEnd() && isAsciiAlpha(peek())) {
    // Cleared so that scriptDataDoubleEscapeStart collects the name from its first letter, which
    // is not consumed yet.
    temporaryBuffer_.clear();
    state_ = S::ScriptDataDoubleEscapeStart;
    return;
  }
  state_ = S::ScriptDataEscaped;
}

// The letters are appended as text while lower-cased copies gather in temporaryBuffer_. "<SCRIPT>"
// therefore enters the double-escaped state, while "<scripts>" compares unequal and stays in the
// escaped one.
void Tokenizer::scriptDataDoubleEscapeStart() {
  if (!atEnd()) {
    char c = peek();
    if (isTokenizerWhitespace(c) || c == '/' || c == '>') {
      ++pos_;
      appendInput(pos_ - 1, pos_);
      state_ = temporaryBuffer_ == "script" ? S::ScriptDataDoubleEscaped : S::ScriptDataEscaped;
      return;
    }
    if (isAsciiAlpha(c)) {
      ++pos_;
      temporaryBuffer_.push_back(toAsciiLower(c));
      appendInput(pos_ - 1, pos_);
      return;
    }
  }
  state_ = S::ScriptDataEscaped;
}

void Tokenizer::scriptDataDoubleEscapedDash() {
  if (atEnd()) return emitEndOfFile();
  char c = input_[pos_++];
  if (c == '-') {
    appendInput(pos_ - 1, pos_);
    state_ = S::ScriptDataDoubleEscapedDashDash;
  } else if (c == '<') {
    appendInput(pos_ - 1, pos_);
    state_ = S::ScriptDataDoubleEscapedLessThanSign;
  } else if (c == '\0') {
    appendText(kReplacementCharacter);
    state_ = S::ScriptDataDoubleEscaped;
  } else {
    appendInput(pos_ - 1, pos_);
    state_ = S::ScriptDataDoubleEscaped;
  }
}

void Tokenizer::scriptDataDoubleEscapedDashDash() {
  if (atEnd()) return emitEndOfFile();
  char c = input_[pos_++];
  if (c == '-') {
    appendInput(pos_ - 1, pos_);
  } else if (c == '<') {
    appendInput(pos_ - 1, pos_);
    state_ = S::ScriptDataDoubleEscapedLessThanSign;
  } else if (c == '>') {
    appendInput(pos_ - 1, pos_);
    // "-->" leaves both levels of escaping in one step.
    state_ = S::ScriptData;
  } else if (c == '\0') {
    appendText(kReplacementCharacter);
    state_ = S::ScriptDataDoubleEscaped;
  } else {
    appendInput(pos_ - 1, pos_);
    state_ = S::ScriptDataDoubleEscaped;
  }
}

void Tokenizer::scriptDataDoubleEscapedLessThanSign() {
  if (!atEnd() && peek() == '/') {
    ++pos_;
    appendInput(pos_ - 1, pos_);
    temporaryBuffer_.clear();
    state_ = S::ScriptDataDoubleEscapeEnd;
    return;
  }
  // Nothing is appended, because the '<' was already added by the state that read it.
  state_ = S::ScriptDataDoubleEscaped;
}

// Mirrors scriptDataDoubleEscapeStart: "</script>" steps back one level to the escaped state and
// remains text, with no tag emitted. Any other name keeps the double-escaped state.
void Tokenizer::scriptDataDoubleEscapeEnd() {
  if (!atEnd()) {
    char c = peek();
    if (isTokenizerWhitespace(c) || c == '/' || c == '>') {
      ++pos_;
      appendInput(pos_ - 1, pos_);
      state_ = temporaryBuffer_ == "script" ? S::ScriptDataEscaped : S::ScriptDataDoubleEscaped;
      return;
    }
    if (isAsciiAlpha(c)) {
      ++pos_;
      temporaryBuffer_.push_back(toAsciiLower(c));
      appendInput(pos_ - 1, pos_);
      return;
    }
  }
  state_ = S::ScriptDataDoubleEscaped;
}

void Tokenizer::cdataSection() {
  static constexpr ByteSet kCdataStops("]");
  std::size_t stop = findFirstOf(input_, pos_, kCdataStops);
  // The run goes in unchanged, so a NUL stays in the text, as it does in data().
  appendInput(pos_, stop);
  pos_ = stop;
  if (atEnd()) return emitEndOfFile();
  ++pos_;
  state_ = S::CdataSectionBracket;
}

void Tokenizer::cdataSectionBracket() {
  if (!atEnd() && peek() == ']') {
    ++pos_;
    state_ = S::CdataSectionEnd;
    return;
  }
  // The ']' held back by cdataSection was not the start of "]]>", so it is appended now.
  appendInput(pos_ - 1, pos_);
  state_ = S::CdataSection;
}

void Tokenizer::cdataSectionEnd() {
  if (!atEnd() && peek() == ']') {
    ++pos_;
    // Of three brackets the oldest is certainly text, and the last two may still begin "]]>":
    // "a]]]>" gives "a]".
    appendInput(pos_ - 3, pos_ - 2);
    return;
  }
  if (!atEnd() && peek() == '>') {
    ++pos_;
    state_ = S::Data;
    return;
  }
  // Both held brackets are text. The next character is left for cdataSection, which also handles
  // the end of input.
  appendInput(pos_ - 2, pos_);
  state_ = S::CdataSection;
}

}  // namespace parvane
