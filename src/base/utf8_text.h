#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace parvane {

// Appends the UTF-8 encoding of a code point (a surrogate in its generalized, WTF-8, form).
inline void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// The position of the first byte at or after `at` that is not ASCII, or the size: markup is
// mostly ASCII, so it is skipped thirty-two bytes at a time.
inline std::size_t nextNonAscii(std::string_view bytes, std::size_t at) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  auto word = [&](std::size_t i) {
    std::uint64_t value;
    std::memcpy(&value, bytes.data() + i, sizeof value);
    return value;
  };
  while (at + 32 <= bytes.size() &&
         ((word(at) | word(at + 8) | word(at + 16) | word(at + 24)) & kHighBits) == 0) {
    at += 32;
  }
  while (at + 8 <= bytes.size() && (word(at) & kHighBits) == 0) at += 8;
  while (at < bytes.size() && static_cast<unsigned char>(bytes[at]) < 0x80) ++at;
  return at;
}

// One UTF-8 sequence as the decoder meets it: a well-formed one and its length, or an ill-formed
// one and the length of its maximal subpart (at least 1), which becomes a single U+FFFD.
struct Utf8Sequence {
  bool valid;
  std::size_t length;
};

// The sequence at `at`, judged by Unicode's table "Well-Formed UTF-8 Byte Sequences" (no overlong
// forms, surrogates or values past U+10FFFF).
inline Utf8Sequence utf8SequenceAt(std::string_view bytes, std::size_t at) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  unsigned char lead = byte(at);
  if (lead < 0x80) return {true, 1};
  std::size_t continuations;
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
    if (at + i >= bytes.size() || byte(at + i) < low || byte(at + i) > high) return {false, i};
  }
  return {true, continuations + 1};
}

// Removes the UTF-8 byte-order mark the text may start with, as decoding a stylesheet's bytes
// drops it; a mark anywhere else is a character (U+FEFF) and stays.
inline void dropByteOrderMark(std::string& text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
}

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool isValidUtf8(std::string_view bytes);

// The bytes with every ill-formed sequence replaced by U+FFFD, one replacement per maximal
// subpart of a sequence, as the Unicode Standard recommends and the WHATWG decoder does.
std::string utf8Lossy(std::string bytes);

}  // namespace parvane
