// The ASCII skip of the UTF-8 check against a byte at every position around its steps.

#include "base/utf8_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace parvane {
namespace {

TEST(Utf8Text, AByteOutsideAsciiIsFoundAtEveryPosition) {
  struct Case {
    std::string_view inserted;
    bool valid;
  };
  // A two-byte and a four-byte character, then a lone continuation byte, a lead byte without its
  // continuation, and an encoded surrogate.
  const Case cases[] = {{"\xC3\xA9", true},
                        {"\xF0\x9F\x98\x80", true},
                        {"\x80", false},
                        {"\xC3", false},
                        {"\xED\xA0\x80", false}};
  for (const Case& c : cases) {
    for (std::size_t length = 0; length <= 80; ++length) {
      for (std::size_t at = 0; at <= length; ++at) {
        std::string text(length, 'a');
        text.insert(at, c.inserted);
        // With length 3, position 1 and the two-byte character, the search from 0 stops at 1, and
        // the search from 3 runs to the end at 5.
        EXPECT_EQ(nextNonAscii(text, 0), at) << "length " << length << ", at " << at;
        EXPECT_EQ(nextNonAscii(text, at + c.inserted.size()), text.size());
        EXPECT_EQ(isValidUtf8(text), c.valid) << "length " << length << ", at " << at;
      }
    }
  }
  EXPECT_EQ(nextNonAscii("", 0), 0u);
}

}  // namespace
}  // namespace parvane
