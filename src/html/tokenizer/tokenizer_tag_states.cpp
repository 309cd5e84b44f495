// Tag open, tag name, attribute and self-closing states.
//
// A state that knows its successor on the common path calls it directly instead of going back
// through step(), whose indirect jump is hard to predict. The calls only run forward, from the
// data state through one tag's name and one attribute, so their depth is bounded whatever the
// input.
#include <array>
#include <cstdint>

#include "base/short_text.h"
#include "html/tokenizer/tokenizer.h"
#include "html/tokenizer/tokenizer_scan.h"

namespace parvane {

using namespace tokenizer_scan;
using S = TokenizerState;

void Tokenizer::startTag(bool isEnd) {
  isEndTag_ = isEnd;
  tag_.name.clear();
  tag_.selfClosing = false;
  tag_.count = 0;
  dropAttribute_ = false;
  // Cleared only when a tag filled it: clearing empties every bucket, and the buckets a tag with a
  // huge attribute list left would be emptied again for every tag after it.
  if (!attributeNames_.empty()) attributeNames_.clear();
}

void Tokenizer::startAttribute() {
  if (dropAttribute_) {
    --tag_.count;
    dropAttribute_ = false;
  }
  if (tag_.count == tag_.slots.size()) tag_.slots.emplace_back();
  TokenAttribute& slot = tag_.slots[tag_.count++];
  slot.name.clear();
  slot.value.clear();
  slot.verbatim = {};
}

// "When the user agent leaves the attribute name state ... if there is already an attribute on
// the token with the exact same name, then this is a duplicate-attribute parse error and the new
// attribute must be removed from the token." Tags with many attributes switch from a linear scan
// to a set of names, so that a tag with a huge attribute list stays linear.
void Tokenizer::finishAttributeName() {
  constexpr std::size_t kLinearScanLimit = 32;
  const std::string& name = tag_.slots[tag_.count - 1].name;
  if (tag_.count <= kLinearScanLimit) {
    for (std::size_t i = 0; i + 1 < tag_.count; ++i) {
      if (equalsShortText(tag_.slots[i].name, name)) {
        dropAttribute_ = true;
        return;
      }
    }
    return;
  }
  if (attributeNames_.empty()) {
    for (std::size_t i = 0; i + 1 < tag_.count; ++i) attributeNames_.insert(tag_.slots[i].name);
  }
  if (!attributeNames_.insert(name).second) dropAttribute_ = true;
}

void Tokenizer::emitTag() {
  if (dropAttribute_) {
    --tag_.count;
    dropAttribute_ = false;
  }
  flushCharacters();
  if (isEndTag_) {
    queue_[queued_++] = TokenType::EndTag;
  } else {
    lastStartTag_ = tag_.name;
    queue_[queued_++] = TokenType::StartTag;
  }
}

void Tokenizer::tagOpen() {
  if (atEnd()) {
    appendInput(pos_ - 1, pos_);
    return emitEndOfFile();
  }
  char c = peek();
  if (c == '!') {
    ++pos_;
    state_ = S::MarkupDeclarationOpen;
  } else if (c == '/') {
    ++pos_;
    state_ = S::EndTagOpen;
    return endTagOpen();
  } else if (isAsciiAlpha(c)) {
    startTag(false);
    state_ = S::TagName;
    return tagName();
  } else if (c == '?') {
    comment_.clear();
    state_ = S::BogusComment;
  } else {
    appendInput(pos_ - 1, pos_);
    state_ = S::Data;
  }
}

void Tokenizer::endTagOpen() {
  if (atEnd()) {
    appendInput(pos_ - 2, pos_);
    return emitEndOfFile();
  }
  char c = peek();
  if (isAsciiAlpha(c)) {
    startTag(true);
    state_ = S::TagName;
    return tagName();
  } else if (c == '>') {
    ++pos_;
    state_ = S::Data;
  } else {
    comment_.clear();
    state_ = S::BogusComment;
  }
}

namespace {
// Tag and attribute names run up to one of their stop bytes and are appended lowercased. Names
// are nearly always lowercase already: one pass finds the stop and whether the run has a
// capital, and the run is copied as it is unless it has one.
enum class NameByte : std::uint8_t { Other, Capital, Stop };
using NameBytes = std::array<NameByte, 256>;

constexpr NameBytes nameBytes(std::string_view stops) {
  NameBytes table{};
  for (int c = 'A'; c <= 'Z'; ++c) table[c] = NameByte::Capital;
  for (char c : stops) table[static_cast<unsigned char>(c)] = NameByte::Stop;
  return table;
}
constexpr NameBytes kTagNameBytes = nameBytes(std::string_view("\t\n\f />\0", 7));
constexpr NameBytes kAttributeNameBytes = nameBytes(std::string_view("\t\n\f />=\0", 8));

// Appends the name run that starts at `pos` and returns where it stops.
std::size_t appendNameRun(std::string& out, std::string_view input, std::size_t pos,
                          const NameBytes& bytes) {
  std::size_t stop = pos;
  bool capitals = false;
  for (; stop < input.size(); ++stop) {
    NameByte kind = bytes[static_cast<unsigned char>(input[stop])];
    if (kind == NameByte::Stop) break;
    capitals |= kind == NameByte::Capital;
  }
  std::size_t start = out.size();
  out.append(input.data() + pos, stop - pos);
  if (capitals) {
    for (std::size_t i = start; i < out.size(); ++i) out[i] = toAsciiLower(out[i]);
  }
  return stop;
}
}  // namespace

void Tokenizer::tagName() {
  while (true) {
    pos_ = appendNameRun(tag_.name, input_, pos_, kTagNameBytes);
    if (atEnd()) return emitEndOfFile();
    char c = input_[pos_++];
    if (c == '\0') {
      tag_.name.append(kReplacementCharacter);
    } else if (c == '/') {
      state_ = S::SelfClosingStartTag;
      return;
    } else if (c == '>') {
      state_ = S::Data;
      return emitTag();
    } else {
      state_ = S::BeforeAttributeName;
      return beforeAttributeName();
    }
  }
}

void Tokenizer::beforeAttributeName() {
  while (!atEnd() && isTokenizerWhitespace(peek())) ++pos_;
  if (atEnd() || peek() == '/' || peek() == '>') {
    state_ = S::AfterAttributeName;
    return;
  }
  startAttribute();
  if (peek() == '=') {
    ++pos_;
    tag_.slots[tag_.count - 1].name.push_back('=');
  }
  state_ = S::AttributeName;
  return attributeName();
}

void Tokenizer::attributeName() {
  std::string& name = tag_.slots[tag_.count - 1].name;
  while (true) {
    pos_ = appendNameRun(name, input_, pos_, kAttributeNameBytes);
    if (atEnd() || peek() != '\0') break;
    ++pos_;
    name.append(kReplacementCharacter);
  }
  finishAttributeName();
  if (!atEnd() && peek() == '=') {
    ++pos_;
    state_ = S::BeforeAttributeValue;
    return beforeAttributeValue();
  }
  state_ = S::AfterAttributeName;
}

void Tokenizer::afterAttributeName() {
  while (!atEnd() && isTokenizerWhitespace(peek())) ++pos_;
  if (atEnd()) return emitEndOfFile();
  char c = peek();
  if (c == '/') {
    ++pos_;
    state_ = S::SelfClosingStartTag;
  } else if (c == '=') {
    ++pos_;
    state_ = S::BeforeAttributeValue;
  } else if (c == '>') {
    ++pos_;
    state_ = S::Data;
    emitTag();
  } else {
    startAttribute();
    state_ = S::AttributeName;
  }
}

void Tokenizer::beforeAttributeValue() {
  while (!atEnd() && isTokenizerWhitespace(peek())) ++pos_;
  if (!atEnd() && peek() == '"') {
    ++pos_;
    state_ = S::AttributeValueDoubleQuoted;
    return attributeValueQuoted('"');
  } else if (!atEnd() && peek() == '\'') {
    ++pos_;
    state_ = S::AttributeValueSingleQuoted;
    return attributeValueQuoted('\'');
  } else if (!atEnd() && peek() == '>') {
    ++pos_;
    state_ = S::Data;
    emitTag();
  } else {
    state_ = S::AttributeValueUnquoted;
  }
}

void Tokenizer::attributeValueQuoted(char quote) {
  static constexpr ByteSet kDoubleQuotedStops("\"&");
  static constexpr ByteSet kSingleQuotedStops("'&");
  static constexpr ByteSet kPlainDoubleQuotedStops(std::string_view("\"&\0", 3));
  static constexpr ByteSet kPlainSingleQuotedStops(std::string_view("'&\0", 3));
  TokenAttribute& attribute = tag_.slots[tag_.count - 1];
  // Most values stand in the input as written up to the closing quote, with no character
  // reference and no NUL: those are held as a view of the input, with nothing copied (an empty
  // one as the empty value).
  std::size_t plainEnd =
      findFirstOf(input_, pos_, quote == '"' ? kPlainDoubleQuotedStops : kPlainSingleQuotedStops);
  if (plainEnd < input_.size() && input_[plainEnd] == quote) {
    attribute.verbatim = input_.substr(pos_, plainEnd - pos_);
    pos_ = plainEnd + 1;
    state_ = S::AfterAttributeValueQuoted;
    return afterAttributeValueQuoted();
  }
  // NUL bytes are rare, so each run is searched for them instead of ending the scan at them.
  std::string& value = attribute.value;
  const ByteSet& stops = quote == '"' ? kDoubleQuotedStops : kSingleQuotedStops;
  while (true) {
    std::size_t stop = findFirstOf(input_, pos_, stops);
    appendReplacingNul(value, input_.substr(pos_, stop - pos_));
    pos_ = stop;
    if (atEnd()) return emitEndOfFile();
    char c = input_[pos_++];
    if (c == quote) {
      state_ = S::AfterAttributeValueQuoted;
      return;
    }
    characterReference(value, true);
  }
}

void Tokenizer::attributeValueUnquoted() {
  TokenAttribute& attribute = tag_.slots[tag_.count - 1];
  std::string& value = attribute.value;
  std::size_t begin = pos_;
  bool plain = true;
  auto keepVerbatim = [&] {
    if (plain) attribute.verbatim = input_.substr(begin, pos_ - 1 - begin);
  };
  while (!atEnd()) {
    char c = input_[pos_++];
    if (isTokenizerWhitespace(c)) {
      keepVerbatim();
      state_ = S::BeforeAttributeName;
      return;
    }
    if (c == '&') {
      plain = false;
      characterReference(value, true);
    } else if (c == '>') {
      keepVerbatim();
      state_ = S::Data;
      return emitTag();
    } else if (c == '\0') {
      plain = false;
      value.append(kReplacementCharacter);
    } else {
      value.push_back(c);
    }
  }
  emitEndOfFile();
}

void Tokenizer::afterAttributeValueQuoted() {
  if (atEnd()) return emitEndOfFile();
  char c = peek();
  if (isTokenizerWhitespace(c)) {
    ++pos_;
    state_ = S::BeforeAttributeName;
  } else if (c == '/') {
    ++pos_;
    state_ = S::SelfClosingStartTag;
  } else if (c == '>') {
    ++pos_;
    state_ = S::Data;
    emitTag();
  } else {
    state_ = S::BeforeAttributeName;
  }
}

void Tokenizer::selfClosingStartTag() {
  if (atEnd()) return emitEndOfFile();
  if (peek() == '>') {
    ++pos_;
    tag_.selfClosing = true;
    state_ = S::Data;
    return emitTag();
  }
  state_ = S::BeforeAttributeName;
}

}  // namespace parvane
