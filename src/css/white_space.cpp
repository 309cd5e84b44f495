/*
 * Trims Unicode white space from either end of UTF-8 text by decoding one character at a time
 * until one is not white space. The results are views into the caller's text, empty when all of it
 * is trimmed.
 */
#include "css/white_space.h"

namespace parvane::css {
namespace {

// Decodes the well-formed sequence of `length` bytes at `lead`; 0 is never White_Space, so
// anything that fails to decode simply ends the trim.
char32_t decode(std::string_view text, std::size_t lead, std::size_t length) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  switch (length) {
    case 1:
      return byte(lead);
    case 2:
      return ((byte(lead) & 0x1F) << 6) | (byte(lead + 1) & 0x3F);
    case 3:
      return ((byte(lead) & 0x0F) << 12) | ((byte(lead + 1) & 0x3F) << 6) | (byte(lead + 2) & 0x3F);
    // No White_Space character lies above U+3000, so four-byte sequences need no decoding.
    default:
      return 0;
  }
}

std::size_t sequenceLengthAt(std::string_view text, std::size_t i) {
  unsigned char c = static_cast<unsigned char>(text[i]);
  std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  // A sequence cut off by the end of the text gives 0, which keeps decode from reading past it.
  return i + length <= text.size() ? length : 0;
}

}  // namespace

std::string_view trimLeadingWhiteSpace(std::string_view text) {
  while (!text.empty()) {
    std::size_t length = sequenceLengthAt(text, 0);
    if (length == 0 || !isUnicodeWhiteSpace(decode(text, 0, length))) break;
    text.remove_prefix(length);
  }
  return text;
}

std::string_view trimTrailingWhiteSpace(std::string_view text) {
  while (!text.empty()) {
    // Steps back over continuation bytes to the lead byte: for a, C2, A0 it goes from index 2 to
    // 1, and the two bytes decode to U+00A0 and are removed.
    std::size_t lead = text.size() - 1;
    while (lead > 0 && (static_cast<unsigned char>(text[lead]) & 0xC0) == 0x80) --lead;
    std::size_t length = text.size() - lead;
    if (!isUnicodeWhiteSpace(decode(text, lead, length))) break;
    text.remove_suffix(length);
  }
  return text;
}

}  // namespace parvane::css
