#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <string>
#include <string_view>

#include "base/ascii_case.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace parvane::tokenizer_scan {

inline constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// A set of bytes that end a run of ordinary characters.
class ByteSet {
 public:
  static constexpr std::size_t kListed = 4;

  constexpr explicit ByteSet(std::string_view bytes) : size_(bytes.size()) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      members_[static_cast<unsigned char>(bytes[i])] = true;
      if (i < kListed) listed_[i] = bytes[i];
    }
  }
  constexpr bool contains(char c) const { return members_[static_cast<unsigned char>(c)]; }
  // The members themselves, when the set has at most kListed of them.
  constexpr bool isListed() const { return size_ <= kListed; }
  constexpr std::size_t size() const { return size_; }
  constexpr char listed(std::size_t i) const { return listed_[i]; }

 private:
  std::array<bool, 256> members_{};
  std::array<char, kListed> listed_{};
  std::size_t size_;
};

// The position of the first byte at or after `pos` that is in `stops`, or the input's size.
// A small set is compared sixteen bytes at a time where SSE2 is there; else, and for the tail,
// a table lookup per byte, four at a time, instead of a branchy switch per character.
inline std::size_t findFirstOf(std::string_view input, std::size_t pos, const ByteSet& stops) {
  const char* data = input.data();
  std::size_t size = input.size();
#if defined(__SSE2__)
  if (stops.isListed()) {
    if (stops.size() == 0) return size;
    __m128i first = _mm_set1_epi8(stops.listed(0));
    __m128i second = _mm_set1_epi8(stops.listed(stops.size() > 1 ? 1 : 0));
    __m128i third = _mm_set1_epi8(stops.listed(stops.size() > 2 ? 2 : 0));
    __m128i fourth = _mm_set1_epi8(stops.listed(stops.size() > 3 ? 3 : 0));
    for (; pos + 16 <= size; pos += 16) {
      __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos));
      __m128i hits =
          _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, first), _mm_cmpeq_epi8(chunk, second)),
                       _mm_or_si128(_mm_cmpeq_epi8(chunk, third), _mm_cmpeq_epi8(chunk, fourth)));
      if (int mask = _mm_movemask_epi8(hits); mask != 0) {
        return pos + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(mask)));
      }
    }
  }
#endif
  while (pos + 4 <= size) {
    if (stops.contains(data[pos])) return pos;
    if (stops.contains(data[pos + 1])) return pos + 1;
    if (stops.contains(data[pos + 2])) return pos + 2;
    if (stops.contains(data[pos + 3])) return pos + 3;
    pos += 4;
  }
  while (pos < size && !stops.contains(data[pos])) ++pos;
  return pos;
}

// Appends `run` to `out` with every NUL replaced by U+FFFD.
inline void appendReplacingNul(std::string& out, std::string_view run) {
  for (std::size_t nul; (nul = run.find('\0')) != std::string_view::npos;) {
    out.append(run.substr(0, nul));
    out.append(kReplacementCharacter);
    run.remove_prefix(nul + 1);
  }
  out.append(run);
}

inline constexpr bool isAsciiAlpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
inline constexpr bool isAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}
inline constexpr bool isAsciiAlphanumeric(char c) {
  return isAsciiAlpha(c) || isAsciiDigit(c);
}
inline constexpr bool isAsciiHexDigit(char c) {
  return isAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// Tab, line feed, form feed and space: carriage returns are gone after preprocessing.
inline constexpr bool isTokenizerWhitespace(char c) {
  return c == '\t' || c == '\n' || c == '\f' || c == ' ';
}

}  // namespace parvane::tokenizer_scan
