#include "css/values/property_families.h"

#include <gtest/gtest.h>

namespace parvane::css {
namespace {

TEST(PropertiesOverlap, AsTheDefinitionsSetTheirLonghands) {
  struct Case {
    std::string_view a;
    std::string_view b;
    bool overlap;
  };
  const Case cases[] = {
      {"color", "COLOR", true},
      {"margin", "margin-top", true},
      {"border", "border-top-color", true},
      // Shorthands of different names that set one longhand.
      {"border-color", "border-top-color", true},
      {"border-color", "border-top", true},
      {"border-top-color", "border-bottom-color", false},
      {"columns", "column-width", true},
      // Longhands that a shorthand resets without naming them.
      {"font", "font-kerning", true},
      {"border", "border-image-source", true},
      // A name's continuation that the shorthand does not set.
      {"outline", "outline-offset", false},
      {"border", "border-radius", false},
      {"text-decoration", "text-decoration-skip-ink", false},
      // A legacy alias sets what it stands for.
      {"-webkit-border-radius", "border-top-left-radius", true},
      // Logical and physical members of one group share a value; two physical ones do not.
      {"margin-inline-start", "margin-left", true},
      {"margin-inline", "margin", true},
      {"inline-size", "width", true},
      {"width", "height", false},
      {"margin-left", "margin-top", false},
      // Names no definition knows are told by their names.
      {"mso-line-height", "mso-line-height-rule", true},
      {"mso-hide", "mso-line-height", false},
      {"--a", "--a", true},
      {"--a", "--A", false},
      {"--a", "--a-b", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(propertiesOverlap(c.a, c.b), c.overlap) << c.a << " / " << c.b;
    EXPECT_EQ(propertiesOverlap(c.b, c.a), c.overlap) << c.b << " / " << c.a;
  }
}

}  // namespace
}  // namespace parvane::css
