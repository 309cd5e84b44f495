#include "utf16_text.h"

#include <cstdint>
#include <cstring>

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
    // Markup is mostly ASCII between its few other characters: eight bytes at a time there.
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

}  // namespace parvane::binding
