/*
 * Normalizes raw input to clean UTF-8 text and runs the tokenizer's state machine. Once the queue
 * is drained, refill calls step, which dispatches on state_, until a state has queued a token; the
 * queue holds token types alone, and next reads the payload from members at delivery. Text gathers
 * through appendInput and appendText, as offsets into input_ while it is one contiguous stretch
 * and as an owned copy after that, until flushCharacters makes a token of it.
 */
#include "html/tokenizer/tokenizer.h"

#include <cstdint>
#include <cstring>

#include "base/utf8_text.h"
#include "html/tokenizer/tokenizer_scan.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace parvane {

// Takes off at most one mark and copies nothing: input that is just the mark gives an empty view,
// and a second mark behind the first stays.
std::string_view withoutByteOrderMark(std::string_view input) {
  return input.starts_with("\xEF\xBB\xBF") ? input.substr(3) : input;
}

namespace {

// Where the run from `i` that needs no rewriting ends: the first carriage return or invalid
// sequence at or after `i`, or the end. Sixteen (or eight) ASCII bytes at a time while no byte has
// its high bit set or is a carriage return.
std::size_t cleanRunEnd(std::string_view raw, std::size_t i) {
  // Read as unsigned, so that the test against 0x80 below can tell ASCII from multi-byte
  // sequences; a signed char would never reach 0x80.
  const auto* bytes = reinterpret_cast<const unsigned char*>(raw.data());
  std::size_t size = raw.size();
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kCarriageReturns = kOnes * '\r';
  while (i < size) {
#if defined(__SSE2__)
    const __m128i carriageReturns = _mm_set1_epi8('\r');
    while (i + 16 <= size) {
      __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
      // A carriage return compares to 0xFF and a non-ASCII byte has its own high bit set, so after
      // the OR one mask covers both. A hit only ends this loop; the narrower steps below find the
      // exact byte.
      if (_mm_movemask_epi8(_mm_or_si128(chunk, _mm_cmpeq_epi8(chunk, carriageReturns))) != 0) {
        break;
      }
      i += 16;
    }
#endif
    while (i + 8 <= size) {
      std::uint64_t word;
      std::memcpy(&word, bytes + i, 8);
      // The XOR turns a carriage return into 0x00, and 0x00 - 0x01 = 0xFF leaves 0x80 after both
      // masks. A borrow can mark a higher byte falsely, but only above a real zero byte, so the
      // yes-or-no answer is exact.
      std::uint64_t crBytes = word ^ kCarriageReturns;
      bool hasCarriageReturn = ((crBytes - kOnes) & ~crBytes & kHighBits) != 0;
      if ((word & kHighBits) != 0 || hasCarriageReturn) break;
      i += 8;
    }
    // The wide steps can land exactly on the end, where bytes[i] would read past the input.
    if (i >= size) break;
    unsigned char c = bytes[i];
    if (c < 0x80) {
      if (c == '\r') return i;
      ++i;
      continue;
    }
    Utf8Sequence sequence = utf8SequenceAt(raw, i);
    if (!sequence.valid) return i;
    // Steps over the whole character, after which the outer loop tries the wide steps again.
    i += sequence.length;
  }
  return size;
}

}  // namespace

// `raw` must not view `storage`, which is cleared while `raw` is still being read. On clean input
// `storage` keeps whatever it held before.
std::string_view preprocessInput(std::string_view raw, std::string& storage) {
  std::size_t size = raw.size();
  std::size_t end = cleanRunEnd(raw, 0);
  if (end == size) return raw;
  storage.clear();
  // U+FFFD takes three bytes and may replace a single one, so the output can outgrow the input.
  // For 800 bytes this reserves 900, enough for 50 such replacements; beyond that the string
  // reallocates.
  storage.reserve(size + size / 8);
  // Clean runs are copied whole and the scan resumes after each rewrite, so that one carriage
  // return early in a large document does not leave the rest to a byte-at-a-time copy.
  std::size_t start = 0;
  // For "a\r\nb" the first round copies "a", writes one newline and moves `end` from 1 to 3; the
  // second copies "b" and stops at the end.
  for (;;) {
    storage.append(raw.substr(start, end - start));
    if (end == size) break;
    if (raw[end] == '\r') {
      storage.push_back('\n');
      // The bounds test comes first because a carriage return may be the last byte; it then counts
      // as a lone one.
      end += (end + 1 < size && raw[end + 1] == '\n') ? 2 : 1;
    } else {
      // Each maximal subpart of an ill-formed sequence becomes a single U+FFFD, as the WHATWG
      // Encoding standard's UTF-8 decoder makes it.
      storage.append(tokenizer_scan::kReplacementCharacter);
      end += utf8SequenceAt(raw, end).length;
    }
    start = end;
    end = cleanRunEnd(raw, start);
  }
  return storage;
}

// Must run only when all queued tokens are delivered, since it restarts the queue at slot 0. It
// stops after the first step that queues something, so a state set by the tree builder applies
// from the next refill on.
void Tokenizer::refill() {
  delivered_ = queued_ = 0;
  while (queued_ == 0) step();
}

void Tokenizer::step() {
  using S = TokenizerState;
  // Every enumerator needs a case here: a state without one would do nothing, and refill would
  // loop forever.
  switch (state_) {
    case S::Data:
      return data();
    case S::Rcdata:
      return rcdata();
    case S::Rawtext:
      return rawtext();
    case S::ScriptData:
      return scriptData();
    case S::Plaintext:
      return plaintext();
    case S::CdataSection:
      return cdataSection();
    case S::TagOpen:
      return tagOpen();
    case S::EndTagOpen:
      return endTagOpen();
    case S::TagName:
      return tagName();
    case S::RcdataLessThanSign:
      // RCDATA, RAWTEXT and script data share these methods and differ only in the states passed
      // in, so a change to one method affects all three.
      return textLessThanSign(S::RcdataEndTagOpen, S::Rcdata);
    case S::RcdataEndTagOpen:
      return textEndTagOpen(S::RcdataEndTagName, S::Rcdata);
    case S::RcdataEndTagName:
      return textEndTagName(S::Rcdata);
    case S::RawtextLessThanSign:
      return textLessThanSign(S::RawtextEndTagOpen, S::Rawtext);
    case S::RawtextEndTagOpen:
      return textEndTagOpen(S::RawtextEndTagName, S::Rawtext);
    case S::RawtextEndTagName:
      return textEndTagName(S::Rawtext);
    case S::ScriptDataLessThanSign:
      return textLessThanSign(S::ScriptDataEndTagOpen, S::ScriptData);
    case S::ScriptDataEndTagOpen:
      return textEndTagOpen(S::ScriptDataEndTagName, S::ScriptData);
    case S::ScriptDataEndTagName:
      return textEndTagName(S::ScriptData);
    case S::ScriptDataEscapeStart:
      return scriptDataEscapeStart();
    case S::ScriptDataEscapeStartDash:
      return scriptDataEscapeStartDash();
    case S::ScriptDataEscaped:
      return scriptDataEscaped();
    case S::ScriptDataEscapedDash:
      return scriptDataEscapedDash();
    case S::ScriptDataEscapedDashDash:
      return scriptDataEscapedDashDash();
    case S::ScriptDataEscapedLessThanSign:
      return scriptDataEscapedLessThanSign();
    case S::ScriptDataEscapedEndTagOpen:
      return textEndTagOpen(S::ScriptDataEscapedEndTagName, S::ScriptDataEscaped);
    case S::ScriptDataEscapedEndTagName:
      return textEndTagName(S::ScriptDataEscaped);
    case S::ScriptDataDoubleEscapeStart:
      return scriptDataDoubleEscapeStart();
    case S::ScriptDataDoubleEscaped:
      return scriptDataDoubleEscaped();
    case S::ScriptDataDoubleEscapedDash:
      return scriptDataDoubleEscapedDash();
    case S::ScriptDataDoubleEscapedDashDash:
      return scriptDataDoubleEscapedDashDash();
    case S::ScriptDataDoubleEscapedLessThanSign:
      return scriptDataDoubleEscapedLessThanSign();
    case S::ScriptDataDoubleEscapeEnd:
      return scriptDataDoubleEscapeEnd();
    case S::BeforeAttributeName:
      return beforeAttributeName();
    case S::AttributeName:
      return attributeName();
    case S::AfterAttributeName:
      return afterAttributeName();
    case S::BeforeAttributeValue:
      return beforeAttributeValue();
    case S::AttributeValueDoubleQuoted:
      return attributeValueQuoted('"');
    case S::AttributeValueSingleQuoted:
      return attributeValueQuoted('\'');
    case S::AttributeValueUnquoted:
      return attributeValueUnquoted();
    case S::AfterAttributeValueQuoted:
      return afterAttributeValueQuoted();
    case S::SelfClosingStartTag:
      return selfClosingStartTag();
    case S::BogusComment:
      return bogusComment();
    case S::MarkupDeclarationOpen:
      return markupDeclarationOpen();
    case S::CommentStart:
      return commentStart();
    case S::CommentStartDash:
      return commentStartDash();
    case S::Comment:
      return comment();
    case S::CommentLessThanSign:
      return commentLessThanSign();
    case S::CommentLessThanSignBang:
      return commentLessThanSignBang();
    case S::CommentLessThanSignBangDash:
      return commentLessThanSignBangDash();
    case S::CommentLessThanSignBangDashDash:
      return commentLessThanSignBangDashDash();
    case S::CommentEndDash:
      return commentEndDash();
    case S::CommentEnd:
      return commentEnd();
    case S::CommentEndBang:
      return commentEndBang();
    case S::Doctype:
      return doctype();
    case S::BeforeDoctypeName:
      return beforeDoctypeName();
    case S::DoctypeName:
      return doctypeName();
    case S::AfterDoctypeName:
      return afterDoctypeName();
    case S::AfterDoctypePublicKeyword:
      return afterDoctypeKeyword(true);
    case S::BeforeDoctypePublicIdentifier:
      return beforeDoctypeIdentifier(true);
    case S::DoctypePublicIdentifierDoubleQuoted:
      return doctypeIdentifierQuoted(true, '"');
    case S::DoctypePublicIdentifierSingleQuoted:
      return doctypeIdentifierQuoted(true, '\'');
    case S::AfterDoctypePublicIdentifier:
      return afterDoctypePublicIdentifier();
    case S::BetweenDoctypePublicAndSystemIdentifiers:
      return betweenDoctypePublicAndSystemIdentifiers();
    case S::AfterDoctypeSystemKeyword:
      return afterDoctypeKeyword(false);
    case S::BeforeDoctypeSystemIdentifier:
      return beforeDoctypeIdentifier(false);
    case S::DoctypeSystemIdentifierDoubleQuoted:
      return doctypeIdentifierQuoted(false, '"');
    case S::DoctypeSystemIdentifierSingleQuoted:
      return doctypeIdentifierQuoted(false, '\'');
    case S::AfterDoctypeSystemIdentifier:
      return afterDoctypeSystemIdentifier();
    case S::BogusDoctype:
      return bogusDoctype();
    case S::CdataSectionBracket:
      return cdataSectionBracket();
    case S::CdataSectionEnd:
      return cdataSectionEnd();
  }
}

void Tokenizer::appendInput(std::size_t begin, std::size_t end) {
  // An empty range must not reach the contiguity test, where a differing offset would force a
  // needless copy.
  if (begin == end) return;
  if (!charsOwned_) {
    if (charsBegin_ == charsEnd_) {
      charsBegin_ = begin;
      charsEnd_ = end;
      return;
    }
    // Pending [3, 7) followed by [7, 9) simply becomes [3, 9). Followed by [9, 12), it is copied
    // out as four bytes and three more are appended.
    if (charsEnd_ == begin) {
      charsEnd_ = end;
      return;
    }
    chars_.assign(input_.substr(charsBegin_, charsEnd_ - charsBegin_));
    charsOwned_ = true;
  }
  chars_.append(input_.substr(begin, end - begin));
}

// For text that does not stand in the input, such as a decoded reference; a pending view is copied
// first to keep the order.
void Tokenizer::appendText(std::string_view text) {
  if (!charsOwned_) {
    chars_.assign(input_.substr(charsBegin_, charsEnd_ - charsBegin_));
    charsOwned_ = true;
  }
  chars_.append(text);
}

// Hands the pending text over to the token queue; the text stays valid until the tree builder
// asks for the token after it.
void Tokenizer::flushCharacters() {
  if (charsOwned_) {
    if (chars_.empty()) return;
    // The swap keeps the flushed text apart from chars_, so text gathered later cannot disturb the
    // view, and both buffers keep their capacity for reuse.
    flushedChars_.swap(chars_);
    chars_.clear();
    flushedText_ = flushedChars_;
  } else {
    if (charsBegin_ == charsEnd_) return;
    flushedText_ = input_.substr(charsBegin_, charsEnd_ - charsBegin_);
  }
  charsBegin_ = charsEnd_ = 0;
  charsOwned_ = false;
  // There is one flushedText_, so a second Characters token queued before the first is delivered
  // would replace its text.
  queue_[queued_++] = TokenType::Characters;
}

// Pending text goes first, so this can take two queue slots.
void Tokenizer::emitEndOfFile() {
  flushCharacters();
  queue_[queued_++] = TokenType::EndOfFile;
}

bool Tokenizer::lookingAt(std::string_view text) const {
  // Near the end substr comes out shorter and the comparison fails; pos_ must not lie beyond the
  // end, or substr throws.
  return input_.substr(pos_, text.size()) == text;
}

bool Tokenizer::lookingAtIgnoringCase(std::string_view lowercase) const {
  // pos_ must not exceed the input size, or the unsigned subtraction wraps.
  if (input_.size() - pos_ < lowercase.size()) return false;
  for (std::size_t i = 0; i < lowercase.size(); ++i) {
    char c = input_[pos_ + i];
    // Only the input is folded, and only ASCII letters ('D', 68, becomes 'd', 100), so an
    // uppercase letter in `lowercase` never matches.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c != lowercase[i]) return false;
  }
  return true;
}

}  // namespace parvane
