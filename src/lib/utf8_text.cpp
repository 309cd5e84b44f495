/*
 * Checks and repairs UTF-8 by stepping through the bytes one sequence at a time. Both public
 * functions advance by the length sequenceAt reports, which is at least 1, so their loops always
 * end.
 */
#include "lib/utf8_text.h"

#include <cstddef>

namespace parvane {
namespace {

struct Sequence {
  bool valid;
  // A valid sequence's length, or the length of the maximal subpart to replace (at least 1).
  std::size_t length;
};

// The well-formed byte sequences of Unicode's table "Well-Formed UTF-8 Byte Sequences".
Sequence sequenceAt(std::string_view bytes, std::size_t at) {
  // Without the cast, a signed char would make bytes from 0x80 up negative and break the range
  // tests.
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  unsigned char lead = byte(at);
  if (lead < 0x80) return {true, 1};
  std::size_t continuations;
  // Four leads narrow the second byte: 0xE0 and 0xF0 to refuse overlong forms, 0xED surrogates,
  // 0xF4 values past U+10FFFF.
  unsigned char secondLow = 0x80, secondHigh = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    continuations = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    continuations = 2;
    if (lead == 0xE0) secondLow = 0xA0;
    if (lead == 0xED) secondHigh = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    continuations = 3;
    if (lead == 0xF0) secondLow = 0x90;
    if (lead == 0xF4) secondHigh = 0x8F;
  } else {
    return {false, 1};
  }
  for (std::size_t i = 1; i <= continuations; ++i) {
    unsigned char low = i == 1 ? secondLow : 0x80, high = i == 1 ? secondHigh : 0xBF;
    // The failing byte is not counted: E2 82 41 fails at i = 2, so E2 82 is one bad sequence and
    // 41 is read afresh.
    if (at + i >= bytes.size() || byte(at + i) < low || byte(at + i) > high) return {false, i};
  }
  return {true, continuations + 1};
}

}  // namespace

bool isValidUtf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    Sequence sequence = sequenceAt(bytes, at);
    if (!sequence.valid) return false;
    at += sequence.length;
  }
  return true;
}

std::string utf8Lossy(std::string bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    Sequence sequence = sequenceAt(bytes, at);
    if (!sequence.valid) break;
    at += sequence.length;
  }
  if (at == bytes.size()) return bytes;
  std::string text(bytes, 0, at);
  // A replacement takes three bytes, so the text can outgrow the input; the spare 8 cover four
  // replaced single bytes before it may reallocate.
  text.reserve(bytes.size() + 8);
  while (at < bytes.size()) {
    Sequence sequence = sequenceAt(bytes, at);
    if (sequence.valid) {
      text.append(bytes, at, sequence.length);
    } else {
      text.append("\xEF\xBF\xBD");
    }
    at += sequence.length;
  }
  return text;
}

}  // namespace parvane
