#include "html/escape.h"

#include <array>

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

template <Mode mode>
void escape(std::string& out, std::string_view text) {
  static constexpr std::array<bool, 256> special = specialBytes(mode);
  std::size_t runStart = 0;
  std::size_t i = 0;
  const std::size_t size = text.size();
  while (i < size) {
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

}  // namespace

void escapeText(std::string& out, std::string_view text) {
  escape<Mode::Text>(out, text);
}

void escapeAttribute(std::string& out, std::string_view value) {
  escape<Mode::Attribute>(out, value);
}

}  // namespace parvane
