/*
 * Converts text between UTF-8 and UTF-16 and keeps one UTF-16 buffer per thread for callers to
 * convert through. Both converters take runs of ASCII in blocks, fall back to a single character
 * when a block holds anything else, then try blocks again. Neither checks the room left in the
 * output, so both rely on the caller having sized it for the worst case.
 */
#include "utf16_text.h"

#include <cstdint>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace parvane::binding {

namespace {

// The top bit of each of eight bytes. A word with none of them set is eight ASCII bytes, whatever
// the machine's byte order.
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
constexpr char16_t kReplacement = 0xFFFD;

unsigned continuation(unsigned char byte) {
  return byte & 0x3Fu;
}

struct Utf16Scratch {
  std::unique_ptr<char16_t[]> units;
  std::size_t capacity = 0;
};

thread_local Utf16Scratch utf16Scratch;

}  // namespace

char16_t* threadUtf16Room(std::size_t units) {
  if (units > utf16Scratch.capacity) {
    utf16Scratch.units.reset();
    // The new units are left uninitialized, so a caller must write them before reading them.
    utf16Scratch.units = std::make_unique_for_overwrite<char16_t[]>(units);
    utf16Scratch.capacity = units;
  }
  return utf16Scratch.units.get();
}

std::size_t utf8ToUtf16(std::string_view text, char16_t* out) {
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* end = in + text.size();
  char16_t* written = out;
  while (in < end) {
    // Markup is mostly ASCII between its few other characters: sixteen bytes at a time there
    // where SSE2 is available, else eight.
#if defined(__SSE2__)
    while (end - in >= 16) {
      __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
      // One non-ASCII byte rejects the whole chunk. The steps below then advance past part of it
      // before this loop is tried again.
      if (_mm_movemask_epi8(chunk) != 0) break;
      __m128i zero = _mm_setzero_si128();
      // Interleaving with zero bytes widens each byte to a unit, so 0x41 becomes 0x0041. The low
      // eight bytes go first, the high eight after them.
      _mm_storeu_si128(reinterpret_cast<__m128i*>(written), _mm_unpacklo_epi8(chunk, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(written + 8), _mm_unpackhi_epi8(chunk, zero));
      in += 16;
      written += 16;
    }
    // The block loop may have consumed everything, and reading the lead byte below would then run
    // past the end.
    if (in == end) break;
#endif
    if (end - in >= 8) {
      std::uint64_t word;
      std::memcpy(&word, in, sizeof(word));
      if ((word & kHighBits) == 0) {
        for (int i = 0; i < 8; ++i) written[i] = in[i];
        in += 8;
        written += 8;
        continue;
      }
    }
    unsigned lead = *in;
    if (lead < 0x80) {
      *written++ = static_cast<char16_t>(lead);
      in += 1;
      continue;
    }
    // Only the lead byte decides the length: 0xC3 gives 2, 0xE2 gives 3, 0xF0 gives 4. This relies
    // on the input being valid, as continuation bytes are not checked.
    std::size_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (static_cast<std::size_t>(end - in) < length) {
      *written++ = kReplacement;
      break;
    }
    if (length == 2) {
      *written++ = static_cast<char16_t>(((lead & 0x1Fu) << 6) | continuation(in[1]));
    } else if (length == 3) {
      *written++ = static_cast<char16_t>(((lead & 0x0Fu) << 12) | (continuation(in[1]) << 6) |
                                         continuation(in[2]));
    } else {
      std::uint32_t point = ((lead & 0x07u) << 18) | (continuation(in[1]) << 12) |
                            (continuation(in[2]) << 6) | continuation(in[3]);
      // Above U+FFFF the offset from 0x10000 has 20 bits, split between two surrogates. U+1F600
      // leaves 0xF600, giving 0xD83D and 0xDE00.
      point -= 0x10000;
      *written++ = static_cast<char16_t>(0xD800 + (point >> 10));
      *written++ = static_cast<char16_t>(0xDC00 + (point & 0x3FFu));
    }
    in += length;
  }
  return static_cast<std::size_t>(written - out);
}

std::size_t utf16ToUtf8(std::u16string_view units, char* out) {
  const char16_t* in = units.data();
  const char16_t* end = in + units.size();
  char* written = out;
  while (in < end) {
#if defined(__SSE2__)
    // Eight ASCII units at a time: their high bits are all clear, and they narrow to bytes.
    const __m128i nonAscii = _mm_set1_epi16(static_cast<short>(0xFF80));
    while (end - in >= 8) {
      __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
      __m128i high = _mm_and_si128(chunk, nonAscii);
      // The comparison sets both bytes of each unit below 0x80, so the mask is 0xFFFF only when
      // all eight units are ASCII.
      if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) != 0xFFFF) break;
      // Packing saturates, which leaves values below 0x80 unchanged. Both halves of the result are
      // the same, so storing the low eight bytes is enough.
      _mm_storel_epi64(reinterpret_cast<__m128i*>(written), _mm_packus_epi16(chunk, chunk));
      in += 8;
      written += 8;
    }
    if (in == end) break;
#endif
    std::uint32_t unit = *in++;
    if (unit < 0x80) {
      *written++ = static_cast<char>(unit);
      continue;
    }
    if (unit < 0x800) {
      *written++ = static_cast<char>(0xC0 | (unit >> 6));
      *written++ = static_cast<char>(0x80 | (unit & 0x3F));
      continue;
    }
    std::uint32_t point = unit;
    if (unit >= 0xD800 && unit <= 0xDFFF) {
      // The bounds test comes before the look at the next unit, so a high surrogate at the very
      // end counts as lone.
      bool pairs = unit <= 0xDBFF && in < end && *in >= 0xDC00 && *in <= 0xDFFF;
      if (pairs) {
        // Only a real pair consumes the second unit: 0xD83D, 0xDE00 becomes 0x1F600. After a lone
        // surrogate the next unit is read afresh.
        point = 0x10000 + ((unit - 0xD800) << 10) + (*in++ - 0xDC00);
      } else {
        point = kReplacement;
      }
    }
    if (point < 0x10000) {
      *written++ = static_cast<char>(0xE0 | (point >> 12));
      *written++ = static_cast<char>(0x80 | ((point >> 6) & 0x3F));
      *written++ = static_cast<char>(0x80 | (point & 0x3F));
    } else {
      *written++ = static_cast<char>(0xF0 | (point >> 18));
      *written++ = static_cast<char>(0x80 | ((point >> 12) & 0x3F));
      *written++ = static_cast<char>(0x80 | ((point >> 6) & 0x3F));
      *written++ = static_cast<char>(0x80 | (point & 0x3F));
    }
  }
  return static_cast<std::size_t>(written - out);
}

}  // namespace parvane::binding
