/*
 * Checks the verdicts on property values and the suggestions for misspelt property names. Most
 * verdicts come from a tab-separated table outside the code, one case per line. Separate tests
 * cover values too deep or too long for a full check.
 */
#include "css/values/value_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace parvane::css::values {
namespace {

// The table of values per syntax feature and basic type, which the Chromium test shares.
std::filesystem::path casesFile() {
  // The path is built from this source file's own location as compiled, so the source tree must
  // still be there at run time.
  return std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "values" / "value_cases.tsv";
}

Validity verdictNamed(std::string_view name) {
  if (name == "valid") return Validity::Valid;
  if (name == "invalid") return Validity::Invalid;
  return Validity::NotChecked;
}

TEST(ValueCheck, AgreesWithTheTableOfValuesPerSyntaxFeature) {
  std::ifstream cases(casesFile());
  ASSERT_TRUE(cases) << casesFile();
  for (std::string line; std::getline(cases, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::size_t first = line.find('\t');
    std::size_t second = line.find('\t', first + 1);
    // One check covers both tabs: if the first is missing, first + 1 wraps to 0 and the second
    // search finds nothing either.
    ASSERT_NE(second, std::string::npos) << line;
    std::string_view row = line;
    std::string_view property = row.substr(0, first);
    // For `color`, `red` and `valid` the tabs are at 5 and 9, so the value is 3 characters from
    // offset 6.
    std::string_view value = row.substr(first + 1, second - first - 1);
    EXPECT_EQ(checkDeclaration(property, value), verdictNamed(row.substr(second + 1)))
        << property << ": " << value;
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
  // Excessive nesting or length must give NotChecked rather than Invalid; the 40 shadows below are
  // still checked in full.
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
