#include "html/escape.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace parvane {
namespace {

enum class Mode { Text, Attribute };

constexpr std::array<bool, 256> specialBytes(Mode mode) {
  std::array<bool, 256> table{};
  table['&'] = true;
  table[0xC2] = true;  // first byte of U+00A0
  if (mode == Mode::Text) {
    table['<'] = true;
    table['>'] = true;
  } else {
    table['"'] = true;
  }
  return table;
}

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// The high bit of every byte of `word` that equals `byte` (and possibly of bytes above one that
// does, which only matters when some byte matches).
constexpr std::uint64_t bytesEqualTo(std::uint64_t word, unsigned char byte) {
  std::uint64_t x = word ^ (kOnes * byte);
  return (x - kOnes) & ~x & kHighBits;
}

// Whether the eight bytes at `data` hold a byte that may need escaping.
template <Mode mode>
bool wordMayNeedEscaping(const char* data) {
  std::uint64_t word;
  std::memcpy(&word, data, 8);
  std::uint64_t found = bytesEqualTo(word, '&') | bytesEqualTo(word, 0xC2);
  if constexpr (mode == Mode::Text) {
    found |= bytesEqualTo(word, '<') | bytesEqualTo(word, '>');
  } else {
    found |= bytesEqualTo(word, '"');
  }
  return found != 0;
}

// The position of the first byte at or after `i` that may need escaping, sixteen bytes at a time
// where SSE2 is there; else `i` itself, left to the word-at-a-time scan.
template <Mode mode>
std::size_t skipPlainBytes(const char* data, std::size_t i, std::size_t size) {
#if defined(__SSE2__)
  const __m128i ampersand = _mm_set1_epi8('&');
  const __m128i noBreakLead = _mm_set1_epi8(static_cast<char>(0xC2));
  const __m128i first = _mm_set1_epi8(mode == Mode::Text ? '<' : '"');
  const __m128i second = _mm_set1_epi8(mode == Mode::Text ? '>' : '"');
  for (; i + 16 <= size; i += 16) {
    __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    __m128i hits = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(chunk, ampersand), _mm_cmpeq_epi8(chunk, noBreakLead)),
        _mm_or_si128(_mm_cmpeq_epi8(chunk, first), _mm_cmpeq_epi8(chunk, second)));
    if (int mask = _mm_movemask_epi8(hits); mask != 0) {
      return i + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(mask)));
    }
  }
#else
  (void)data;
  (void)size;
#endif
  return i;
}

template <Mode mode>
void escape(std::string& out, std::string_view text) {
  static constexpr std::array<bool, 256> special = specialBytes(mode);
  std::size_t runStart = 0;
  std::size_t i = 0;
  const std::size_t size = text.size();
  while (i < size) {
    // Most text needs no escaping: pass over it many bytes at a time.
    i = skipPlainBytes<mode>(text.data(), i, size);
    while (i + 8 <= size && !wordMayNeedEscaping<mode>(text.data() + i)) i += 8;
    if (i == size) break;
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (!special[c]) {
      ++i;
      continue;
    }
    std::string_view replacement;
    std::size_t length = 1;
    switch (c) {
      case '&':
        replacement = "&amp;";
        break;
      case '<':
        replacement = "&lt;";
        break;
      case '>':
        replacement = "&gt;";
        break;
      case '"':
        replacement = "&quot;";
        break;
      default:
        if (i + 1 < size && static_cast<unsigned char>(text[i + 1]) == 0xA0) {
          replacement = "&nbsp;";
          length = 2;
        }
        break;
    }
    if (replacement.empty()) {
      ++i;
      continue;
    }
    out.append(text.data() + runStart, i - runStart);
    out.append(replacement);
    i += length;
    runStart = i;
  }
  out.append(text.data() + runStart, size - runStart);
}

bool startsStyleEndTag(std::string_view text) {
  constexpr std::string_view kStyle = "style";
  if (text.size() < 2 + kStyle.size() || text[1] != '/') return false;
  for (std::size_t i = 0; i < kStyle.size(); ++i) {
    char c = text[2 + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kStyle[i]) return false;
  }
  return true;
}

}  // namespace

void escapeText(std::string& out, std::string_view text) {
  escape<Mode::Text>(out, text);
}

void escapeAttribute(std::string& out, std::string_view value) {
  escape<Mode::Attribute>(out, value);
}

void escapeStyleText(std::string& out, std::string_view css) {
  std::size_t runStart = 0;
  for (std::size_t open = css.find('<'); open != std::string_view::npos;
       open = css.find('<', open + 1)) {
    if (!startsStyleEndTag(css.substr(open))) continue;
    out.append(css.data() + runStart, open + 1 - runStart);
    out.push_back('\\');
    runStart = open + 1;
  }
  out.append(css.data() + runStart, css.size() - runStart);
}

}  // namespace parvane
