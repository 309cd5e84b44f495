// The escapers against a byte-at-a-time reference, on the corpus and on generated texts that put
// every special byte at every offset of an eight-byte word.

#include "html/escape.h"
#include "common/test_data.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace parvane {
namespace {

// The reference for both escapers. The ampersand and the no-break space are escaped in either
// mode, angle brackets only in text, and the double quote only in attributes.
std::string escapeByByte(std::string_view text, bool attribute) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '&') {
      out += "&amp;";
    } else if (c == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xA0') {
      out += "&nbsp;";
      // The no-break space is the two bytes C2 A0; without this step A0 would be copied after its
      // reference.
      ++i;
    } else if (!attribute && c == '<') {
      out += "&lt;";
    } else if (!attribute && c == '>') {
      out += "&gt;";
    } else if (attribute && c == '"') {
      out += "&quot;";
    } else {
      // Also takes a C2 that ends the text or has another byte behind it.
      out += c;
    }
  }
  return out;
}

void expectSameAsByByte(std::string_view text) {
  // Starting with content shows that the escapers append and keep what is there.
  std::string asText = "kept:";
  escapeText(asText, text);
  EXPECT_EQ(asText, "kept:" + escapeByByte(text, false)) << "text: " << text;
  std::string asAttribute = "kept:";
  escapeAttribute(asAttribute, text);
  EXPECT_EQ(asAttribute, "kept:" + escapeByByte(text, true)) << "text: " << text;
}

TEST(Escape, CorpusDocumentsEscapeAsByteByByte) {
  PARVANE_SKIP_WITHOUT_TEST_DATA("corpus");
  const std::filesystem::path corpus = test_data::directory() / "corpus";
  for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus)) {
    if (entry.path().extension() != ".html") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    expectSameAsByByte(contents.str());
  }
}

TEST(Escape, SpecialBytesAtEveryOffsetEscapeAsByteByByte) {
  const std::string specials[] = {"&",    "<",        ">",    "\"",  "\xC2\xA0",
                                  "\xC2", "\xC3\xA9", "\x01", "\x80"};
  for (const std::string& special : specials) {
    // Lengths 0 to 39 take the special through all eight offsets five times, while the lengths
    // after it end the text on or beside a word's edge.
    for (std::size_t before = 0; before < 40; ++before) {
      for (std::size_t after : {0UL, 1UL, 7UL, 8UL, 9UL, 15UL, 16UL, 17UL, 33UL}) {
        std::string text = std::string(before, 'a') + special + std::string(after, 'b');
        expectSameAsByByte(text);
        // With nothing before or after, this is three specials in a row.
        expectSameAsByByte(text + special + text);
      }
    }
  }
  // A lone lead byte at the very end, and two specials in one word.
  expectSameAsByByte("abcdefg\xC2");
  // The first eight bytes hold "&" and "<" for text, "&" and the quote for attributes.
  expectSameAsByByte("ab&cd\"e<f>");
}

}  // namespace
}  // namespace parvane
