#include "base/utf8_text.h"

#include <gtest/gtest.h>

#include <string>

namespace parvane {
namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";

TEST(Utf8Text, ValidatesWellFormedSequencesOnly) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"ascii", true},
      {"\xC3\xA9", true},              // U+00E9
      {"\xE2\x82\xAC", true},          // U+20AC
      {"\xF0\x9F\x98\x80", true},      // U+1F600
      {"\xF4\x8F\xBF\xBF", true},      // U+10FFFF
      {"\xC0\x80", false},             // overlong U+0000
      {"\xE0\x80\xAF", false},         // overlong
      {"\xED\xA0\x80", false},         // surrogate U+D800
      {"\xF4\x90\x80\x80", false},     // past U+10FFFF
      {"\xF5\x80\x80\x80", false},     // lead byte never used
      {"\x80", false},                 // lone continuation
      {"\xE2\x82", false},             // truncated at the end
      {std::string("a\0b", 3), true},  // U+0000 is a code point like any other
      // Long ASCII runs are skipped a word at a time; what follows them is still checked.
      {"<p class=\"x\">long ascii run\xC3\xA9 and more ascii text", true},
      {"<p class=\"x\">long ascii run\xC3 and more ascii text", false},
      {"sixteen bytes!!!\xE2\x82", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(isValidUtf8(c.bytes), c.valid) << testing::PrintToString(c.bytes);
}

TEST(Utf8Text, ReplacesEachMaximalSubpart) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  const std::string r = kReplacement;
  const Case cases[] = {
      {"plain", "plain"},
      {"caf\xE9", "caf" + r},
      {"\xE2\x82"
       "x",
       r + "x"},                            // a truncated sequence is one replacement
      {"\xF0\x9F\x98", r},                  // also at the end
      {"\xC0\xAF", r + r},                  // C0 never starts a sequence
      {"\xED\xA0\x80", r + r + r},          // surrogates: each byte on its own
      {"\xF4\x90\x80\x80", r + r + r + r},  // past U+10FFFF
      {"a\x80\x80z", "a" + r + r + "z"},
      {"\xC3\xA9\xFF\xC3\xA9", "\xC3\xA9" + r + "\xC3\xA9"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(utf8Lossy(c.bytes), c.text) << testing::PrintToString(c.bytes);
}

}  // namespace
}  // namespace parvane
