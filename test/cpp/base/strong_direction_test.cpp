#include "base/strong_direction.h"

#include <gtest/gtest.h>

namespace parvane {
namespace {

TEST(StrongDirection, FirstStrongCharacterOfUtf8Text) {
  struct Case {
    std::string_view text;
    StrongDirection expected;
  };
  constexpr StrongDirection L = StrongDirection::LeftToRight;
  constexpr StrongDirection R = StrongDirection::RightToLeft;
  constexpr StrongDirection None = StrongDirection::None;
  for (const Case& c : std::initializer_list<Case>{
           {"", None},
           {" 123 ,.!", None},
           {"  z", L},
           {"1 \xD7\xA9 a", R},          // Hebrew (R) before a Latin letter
           {"\xD9\xA3 \xD8\xA8", R},     // an Arabic-Indic digit (AN), then Arabic (AL)
           {"\xC3\xA9", L},              // e acute
           {"\xE2\x80\x8E\xD7\xA9", L},  // a left-to-right mark
           {"\xE2\x80\xAB"
            "a",
            L},                      // an embedding control is not strong
           {"\xF0\x9E\xA4\x80", R},  // Adlam, beyond the first plane
           {"\xFF\xD7\xA9", R},      // an ill-formed byte is passed over
           {"\xD7", None},           // a sequence cut off by the end
           {"\xED\xA0\x80"
            "a",
            L},  // an encoded surrogate is ill-formed
       }) {
    EXPECT_EQ(firstStrongDirection(c.text), c.expected) << c.text;
  }
}

}  // namespace
}  // namespace parvane
