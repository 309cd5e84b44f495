#include "css/values/value_check.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace parvane::css::values {
namespace {

struct Case {
  std::string_view property;
  std::string_view value;
  Validity expected;
};

constexpr Validity V = Validity::Valid;
constexpr Validity I = Validity::Invalid;
constexpr Validity K = Validity::NotChecked;

// Each group exercises one feature of the value definition syntax or one basic type; the values
// marked valid and invalid agree with Chromium's CSS.supports (test/js/value_validation.test.js
// asks it the same table).
constexpr Case kCases[] = {
    // | and keywords, ASCII case-insensitive
    {"text-align", "center", V},
    {"text-align", "CENTER", V},
    {"text-align", "top", I},
    {"font-weight", "regular", I},
    {"font-weight", "700", V},
    {"font-weight", "1001", I},
    // juxtaposition and ?
    {"border-collapse", "collapse separate", I},
    {"overflow", "hidden auto", V},
    {"overflow", "hidden auto scroll", I},
    // ||
    {"border", "1px solid red", V},
    {"border", "red solid 1px", V},
    {"border", "solid solid", I},
    {"text-decoration", "underline dotted", V},
    // &&
    {"list-style", "square inside", V},
    // {A,B}
    {"margin", "1px 2px 3px 4px", V},
    {"margin", "1px 2px 3px 4px 5px", I},
    {"padding", "0 auto", I},
    // #
    {"font-family", "Arial, 'Helvetica Neue', sans-serif", V},
    {"font-family", "Arial,, sans-serif", I},
    {"transition-duration", "1s, 2s", V},
    {"transition-duration", "1s 2s", I},
    // [ ] and /
    {"font", "bold 12px/1.5 Arial, sans-serif", V},
    {"font", "12px", I},
    {"border-radius", "4px / 2px", V},
    // ranges on numbers as written
    {"padding", "-1px", I},
    {"width", "-10px", I},
    {"margin", "-10px", V},
    {"line-height", "1.5", V},
    {"line-height", "-1", I},
    // <length>, <percentage>, unitless zero
    {"width", "100%", V},
    {"width", "10", I},
    {"width", "0", V},
    {"width", "10qq", I},
    {"width", "2.5rem", V},
    {"height", "50vh", V},
    // <integer>
    {"z-index", "10", V},
    {"z-index", "1.5", I},
    {"z-index", "auto", V},
    // <color>
    {"color", "red", V},
    {"color", "Red", V},
    {"color", "reds", I},
    {"color", "#fff", V},
    {"color", "#ffff", V},
    {"color", "#fffff", I},
    {"color", "#ggg", I},
    {"color", "rgb(1, 2, 3)", V},
    {"color", "rgba(1, 2, 3, 0.5)", V},
    {"color", "rgb(1 2 3 / 50%)", V},
    {"color", "rgb(1, 2)", I},
    {"color", "hsl(120deg 50% 50%)", V},
    {"color", "hsla(120, 50%, 50%, .5)", V},
    {"color", "oklch(60% 0.1 200)", V},
    {"color", "transparent", V},
    {"color", "currentcolor", V},
    {"background-color", "1px", I},
    // <url>, <image>, <string>
    {"background-image", "url(a.png)", V},
    {"background-image", "url('a.png')", V},
    {"background-image", "linear-gradient(to right, red, blue)", V},
    {"background-image", "linear-gradient(red)", V},
    {"background-image", "'a.png'", I},
    {"background", "#fff url(a.png) no-repeat center / cover", V},
    {"content", "'x'", V},
    // <custom-ident>
    {"animation-name", "slide", V},
    {"counter-reset", "item 1", V},
    // math functions
    {"width", "calc(100% - 10px)", V},
    {"width", "calc(100% -10px)", I},
    {"width", "calc(10px + 2)", I},
    {"width", "min(10px, 5vw)", V},
    {"width", "clamp(1rem, 2vw, 3rem)", V},
    {"opacity", "calc(1 / 2)", V},
    {"opacity", "calc(1px)", I},
    {"z-index", "calc(1 + 2)", V},
    // !important, CSS-wide keywords, var()
    {"color", "red !important", V},
    {"color", "red ! important", V},
    {"color", "red !IMPORTANT", V},
    {"width", "10px !ie", I},
    {"color", "inherit", V},
    {"color", "INITIAL", V},
    {"width", "revert-layer", V},
    {"color", "inherit red", I},
    {"width", "var(--w)", V},
    {"width", "calc(var(--w) * 2) bogus", V},
    {"color", "", I},
    {"color", "   ", I},
    // not checked: custom, vendor-prefixed and unknown properties, prefixed values
    {"--anything", "{ ; }", K},
    {"-webkit-text-size-adjust", "none", K},
    {"mso-line-height-rule", "exactly", K},
    {"colour", "red", K},
    {"display", "-webkit-box", K},
    // property names are ASCII case-insensitive
    {"COLOR", "red", V},
    {"COLOR", "1px", I},
};

TEST(ValueCheck, AgreesWithTheTableOfValuesPerSyntaxFeature) {
  for (const Case& c : kCases) {
    EXPECT_EQ(checkDeclaration(c.property, c.value), c.expected) << c.property << ": " << c.value;
  }
}

TEST(ValueCheck, SuggestsTheNearestKnownPropertyForATypo) {
  EXPECT_EQ(closestKnownProperty("font-weigth"), "font-weight");
  EXPECT_EQ(closestKnownProperty("colour"), "color");
  EXPECT_EQ(closestKnownProperty("Backgroud-Color"), "background-color");
  EXPECT_EQ(closestKnownProperty("mso-line-height-rule"), "");
  EXPECT_EQ(closestKnownProperty("xyz"), "");
}

TEST(ValueCheck, DeepOrLongValuesEndWithoutExhaustingTheStack) {
  std::string deep = std::string(10000, '(') + std::string(10000, ')');
  EXPECT_EQ(checkDeclaration("width", deep), Validity::NotChecked);
  std::string longList;
  for (int i = 0; i < 5000; ++i) longList += i ? ", a" : "a";
  EXPECT_EQ(checkDeclaration("font-family", longList), Validity::NotChecked);
  std::string manyShadows;
  for (int i = 0; i < 40; ++i) manyShadows += i ? ", 1px 1px red" : "1px 1px red";
  EXPECT_EQ(checkDeclaration("box-shadow", manyShadows), Validity::Valid);
}

}  // namespace
}  // namespace parvane::css::values
