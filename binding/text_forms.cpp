#include "text_forms.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if (defined(__unix__) || defined(__APPLE__)) && !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#include <unistd.h>
#define PARVANE_GIVES_PAGES_BACK 1
#endif

namespace parvane::binding {

namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
constexpr char16_t kReplacement = 0xFFFD;

unsigned continuation(unsigned char byte) {
  return byte & 0x3Fu;
}

}  // namespace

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
      if (_mm_movemask_epi8(chunk) != 0) break;
      __m128i zero = _mm_setzero_si128();
      _mm_storeu_si128(reinterpret_cast<__m128i*>(written), _mm_unpacklo_epi8(chunk, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(written + 8), _mm_unpackhi_epi8(chunk, zero));
      in += 16;
      written += 16;
    }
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
      if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) != 0xFFFF) break;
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
      bool pairs = unit <= 0xDBFF && in < end && *in >= 0xDC00 && *in <= 0xDFFF;
      if (pairs) {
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

namespace {

// Copies the run of ASCII bytes at `in`, sixteen at a time where SSE2 is available, to
// `written`, which is at or before `in`: each chunk is loaded before it is stored. Stops before
// the first other byte, or the last few bytes of the text.
template <class Byte>
void copyAsciiForward(const Byte*& in, const Byte* end, char*& written) {
#if defined(__SSE2__)
  while (end - in >= 16) {
    __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    if (_mm_movemask_epi8(chunk) != 0) break;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(written), chunk);
    in += 16;
    written += 16;
  }
#else
  (void)in;
  (void)end;
  (void)written;
#endif
}

}  // namespace

std::size_t latin1ToUtf8InPlace(char* buffer, std::size_t length) {
  // After k bytes read, at most 2k are written, and the next byte to read is at length + k: the
  // writing stays behind the reading (a block is loaded before it is overwritten).
  const auto* in = reinterpret_cast<const unsigned char*>(buffer + length);
  const unsigned char* end = in + length;
  char* written = buffer;
  while (in < end) {
    copyAsciiForward(in, end, written);
    if (in == end) break;
    unsigned byte = *in++;
    if (byte < 0x80) {
      *written++ = static_cast<char>(byte);
    } else {
      *written++ = static_cast<char>(0xC0 | (byte >> 6));
      *written++ = static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return static_cast<std::size_t>(written - buffer);
}

namespace {

constexpr std::uint64_t kLowBits = 0x7F7F7F7F7F7F7F7Full;
// Added to a byte's low seven bits, carries into its high bit exactly from 0x44 up: with the
// high bit set, the byte is 0xC4 or more, the lead of a character above U+00FF.
constexpr std::uint64_t kAboveLatin1Lead = 0x3C3C3C3C3C3C3C3Cull;

std::uint64_t wordAt(std::string_view text, std::size_t i) {
  std::uint64_t value;
  std::memcpy(&value, text.data() + i, sizeof(value));
  return value;
}

bool isAscii(std::string_view text) {
  // Thirty-two bytes a step: the words are or-ed together and tested once.
  std::size_t i = 0;
  for (; i + 32 <= text.size(); i += 32) {
    std::uint64_t words =
        wordAt(text, i) | wordAt(text, i + 8) | wordAt(text, i + 16) | wordAt(text, i + 24);
    if ((words & kHighBits) != 0) return false;
  }
  for (; i + sizeof(std::uint64_t) <= text.size(); i += sizeof(std::uint64_t)) {
    if ((wordAt(text, i) & kHighBits) != 0) return false;
  }
  for (; i < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
  }
  return true;
}

// Whether every character of `text`, valid UTF-8, is at most U+00FF: its only leads are then
// 0xC2 and 0xC3.
bool fitsLatin1(std::string_view text) {
  std::size_t i = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time: their unsigned maximum with 0xC3 is 0xC3 exactly when none is more.
  const __m128i highestLead = _mm_set1_epi8(static_cast<char>(0xC3));
  for (; i + 16 <= text.size(); i += 16) {
    __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
    __m128i fits = _mm_cmpeq_epi8(_mm_max_epu8(chunk, highestLead), highestLead);
    if (_mm_movemask_epi8(fits) != 0xFFFF) return false;
  }
#endif
  for (; i + sizeof(std::uint64_t) <= text.size(); i += sizeof(std::uint64_t)) {
    std::uint64_t word = wordAt(text, i);
    if ((((word & kLowBits) + kAboveLatin1Lead) & word & kHighBits) != 0) return false;
  }
  for (; i < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) >= 0xC4) return false;
  }
  // A lead cut short by the end of the text is left to the UTF-16 form, which replaces it.
  return text.empty() || static_cast<unsigned char>(text.back()) < 0xC0;
}

// Rewrites `text`, which fitsLatin1, as Latin-1 over itself, from its start: no character takes
// more bytes there than in UTF-8. Returns the number of Latin-1 bytes.
std::size_t toLatin1InPlace(std::string& text) {
  const char* in = text.data();
  const char* end = in + text.size();
  char* written = text.data();
  while (in < end) {
    copyAsciiForward(in, end, written);
    if (in == end) break;
    if (end - in >= 8) {
      std::uint64_t word;
      std::memcpy(&word, in, sizeof(word));
      if ((word & kHighBits) == 0) {
        std::memmove(written, in, sizeof(word));
        in += 8;
        written += 8;
        continue;
      }
    }
    auto lead = static_cast<unsigned char>(*in);
    if (lead < 0x80) {
      *written++ = *in++;
      continue;
    }
    *written++ =
        static_cast<char>(((lead & 0x03u) << 6) | (static_cast<unsigned char>(in[1]) & 0x3Fu));
    in += 2;
  }
  return static_cast<std::size_t>(written - text.data());
}

}  // namespace

void givePagesBack(const char* from, const char* to) {
#if defined(PARVANE_GIVES_PAGES_BACK)
  static const auto pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(from) + pageSize - 1) & ~(pageSize - 1);
  std::uintptr_t last = reinterpret_cast<std::uintptr_t>(to) & ~(pageSize - 1);
  // Advice only: where it fails, the pages stay until the buffer is freed.
  if (last > first) (void)madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
#else
  (void)from;
  (void)to;
#endif
}

namespace {

// Pieces of this many bytes are transcoded before the pages read are given back.
constexpr std::size_t kTranscodedPiece = std::size_t{1} << 20;

// utf8ToUtf16 a piece at a time, giving back the pages of `text` read so far, so that a large
// text and its UTF-16 form do not fill memory together. `text` is spent: its bytes are lost.
std::size_t utf8ToUtf16Spending(std::string& text, char16_t* out) {
  const char* begin = text.data();
  std::size_t size = text.size();
  std::size_t read = 0;
  std::size_t written = 0;
  while (read < size) {
    std::size_t end = std::min(size, read + kTranscodedPiece);
    // A piece ends before a character's lead, never inside the character.
    while (end < size && (static_cast<unsigned char>(text[end]) & 0xC0u) == 0x80u) ++end;
    written += utf8ToUtf16({begin + read, end - read}, out + written);
    read = end;
    givePagesBack(begin, begin + read);
  }
  return written;
}

PreparedOutput preparedAs(OutputForm form, std::size_t length, bool adopted = false) {
  PreparedOutput prepared;
  prepared.form = form;
  prepared.length = length;
  prepared.adopted = adopted;
  return prepared;
}

}  // namespace

PreparedOutput prepareOutput(std::string& output, Utf16Buffer& units, ResultAdoption adoption) {
  // V8's UTF-8 decoder walks the text after its first non-ASCII byte twice, a byte at a time, to
  // size the string and then to fill it; decoding once here, where the text is known to be
  // valid, and handing over the characters is faster. Latin-1, one byte a character, is written
  // over the output itself at any size and copied as it is, where V8 would scan UTF-16 units
  // for whether they fit it before copying them; ASCII is its own Latin-1 form.
  bool adopted = adoption.adopts && output.size() >= kAdoptedOutputBytes;
  if (isAscii(output)) return preparedAs(OutputForm::Latin1, output.size(), adopted);
  if (fitsLatin1(output)) return preparedAs(OutputForm::Latin1, toLatin1InPlace(output), adopted);
  if (adopted) {
    // The result's own buffer, which the engine frees with the string. Untouched, the end of it
    // that the UTF-16 form does not reach takes no memory.
    PreparedOutput prepared = preparedAs(OutputForm::Utf16, 0, true);
    char16_t* into = prepared.adoptedUnits.prepare(output.size());
    prepared.length =
        adoption.outputSpent ? utf8ToUtf16Spending(output, into) : utf8ToUtf16(output, into);
    prepared.adoptedUnits.setSize(prepared.length);
    return prepared;
  }
  if (output.size() > kTranscodedUnits) return preparedAs(OutputForm::Utf8, output.size());
  return preparedAs(OutputForm::Utf16, utf8ToUtf16(output, units.prepare(output.size())));
}

}  // namespace parvane::binding
