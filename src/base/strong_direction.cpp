/*
 * Scans UTF-8 text sequence by sequence, decodes the well-formed non-ASCII ones and looks each up
 * by binary search in a table of code point ranges, stopping at the first strong one.
 */
#include "base/strong_direction.h"

#include <algorithm>
#include <iterator>

#include "base/utf8_text.h"

namespace parvane {
namespace {

struct StrongRun {
  char32_t first;
  char32_t last;
  std::uint8_t direction;
};

// The binary search needs these ranges sorted by first and not overlapping.
constexpr StrongRun kStrongRuns[] = {
#include "base/strong_direction_ranges.inc"
};

char32_t decode(std::string_view bytes, std::size_t at, std::size_t length) {
  auto byte = [&](std::size_t i) { return static_cast<char32_t>(bytes[at + i]) & 0xFF; };
  if (length == 1) return byte(0);
  // The shift leaves the lead byte's payload bits: for D7 90, 0x7F >> 2 is 0x1F, giving 0x17, then
  // 0x17 << 6 | 0x10 = 0x5D0.
  char32_t codePoint = byte(0) & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) codePoint = codePoint << 6 | (byte(i) & 0x3F);
  return codePoint;
}

}  // namespace

StrongDirection strongDirectionOf(char32_t codePoint) {
  const StrongRun* run = std::upper_bound(
      std::begin(kStrongRuns), std::end(kStrongRuns), codePoint,
      [](char32_t value, const StrongRun& candidate) { return value < candidate.first; });
  // Tested first, since nothing precedes the first range.
  if (run == std::begin(kStrongRuns) || codePoint > std::prev(run)->last) {
    return StrongDirection::None;
  }
  return static_cast<StrongDirection>(std::prev(run)->direction);
}

StrongDirection firstStrongDirection(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    unsigned char lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
      // The ASCII letters are the only strong ASCII characters.
      if ((lead | 0x20) >= 'a' && (lead | 0x20) <= 'z') return StrongDirection::LeftToRight;
      ++at;
      continue;
    }
    Utf8Sequence sequence = utf8SequenceAt(text, at);
    if (sequence.valid) {
      StrongDirection direction = strongDirectionOf(decode(text, at, sequence.length));
      if (direction != StrongDirection::None) return direction;
    }
    // At least 1 even when ill-formed, so the loop advances.
    at += sequence.length;
  }
  return StrongDirection::None;
}

}  // namespace parvane
