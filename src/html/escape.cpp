/*
 * Appends escaped text to the caller's string. Text and attribute values share one template that
 * scans for special bytes and copies the stretches between them whole; style text has its own
 * loop, which changes only what looks like a closing style tag. Empty input adds nothing.
 */
#include "html/escape.h"

#include "html/tokenizer/tokenizer_scan.h"

namespace parvane {
namespace {

enum class Mode { Text, Attribute };

// The bytes that may need escaping; 0xC2 is the first byte of U+00A0.
constexpr tokenizer_scan::ByteSet kTextSpecials("&<>\xC2");
constexpr tokenizer_scan::ByteSet kAttributeSpecials("&\"\xC2");

template <Mode mode>
void escape(std::string& out, std::string_view text) {
  const tokenizer_scan::ByteSet& specials = mode == Mode::Text ? kTextSpecials : kAttributeSpecials;
  // Bytes before runStart are already written; those from there up to i wait to be copied in one
  // append.
  std::size_t runStart = 0;
  std::size_t i = 0;
  const std::size_t size = text.size();
  while (i < size) {
    // Most text needs no escaping: the scan passes over it many bytes at a time.
    i = tokenizer_scan::findFirstOf(text, i, specials);
    if (i == size) break;
    unsigned char c = static_cast<unsigned char>(text[i]);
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
        // U+00A0 is the bytes C2 A0, but C2 also leads other characters, such as C2 A9; those stay
        // in the pending run and the scan resumes one byte on.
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
  // The caller passes text starting at a '<', so index 0 is not checked.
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
    // The run restarts at the '/', after the backslash, so "</style>" comes out as "<\/style>".
    out.append(css.data() + runStart, open + 1 - runStart);
    out.push_back('\\');
    runStart = open + 1;
  }
  out.append(css.data() + runStart, css.size() - runStart);
}

}  // namespace parvane
