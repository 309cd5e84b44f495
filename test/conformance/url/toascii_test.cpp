// Domain to ASCII through the host parser, as toascii.json runs it: each input as the host of an
// https URL either fails to parse or becomes the expected ASCII host.

#include <gtest/gtest.h>

#include <unicode/uversion.h>

#include <set>
#include <string>

#include "common/test_data.h"
#include "parvane/url.h"
#include "url_cases.h"

namespace parvane {
namespace {

const std::vector<json::Value>& cases() {
  static const std::vector<json::Value> loaded = url_conformance::loadCases("toascii.json");
  return loaded;
}

// Inputs whose expected output comes from the UTS #46 mapping table of Unicode 15.1 (ICU 74),
// which maps U+1E9E to U+00DF and no longer disallows the others (U+2F868 maps to U+36FC).
// Older ICU data rejects them or maps U+1E9E to "ss".
bool needsUnicode15_1Tables(const std::string& input) {
  static const std::set<std::string> inputs = {
      "look\u180Eout.net", "look\u206Bout.net", "\u04C0.com",     "\U0002F868.com",
      "\u2183.com",        "\u1E9E.com",        "\u1E9E.foo.com",
  };
  return U_ICU_VERSION_MAJOR_NUM < 74 && inputs.count(input) != 0;
}

class ToAscii : public testing::TestWithParam<std::size_t> {};

TEST(ToAsciiFile, HasCases) {
  PARVANE_SKIP_WITHOUT_TEST_DATA("conformance/url");
  EXPECT_GT(cases().size(), 50u);
}

TEST_P(ToAscii, HostBecomesExpectedAscii) {
  const json::Value& entry = cases()[GetParam()];
  SCOPED_TRACE(json::toString(entry));
  const std::string input = url_conformance::stringMember(entry, "input");
  const json::Value* output = entry.find("output");
  if (needsUnicode15_1Tables(input)) {
    GTEST_SKIP() << "needs the UTS #46 tables of Unicode 15.1; this ICU is " U_ICU_VERSION;
  }

  UrlParseResult parsed = parseUrl("https://" + input + "/x");
  if (output == nullptr || output->isNull()) {
    EXPECT_TRUE(std::holds_alternative<UrlError>(parsed))
        << "parsed as " << std::get<Url>(parsed).href();
    return;
  }
  ASSERT_TRUE(std::holds_alternative<Url>(parsed))
      << "failed with " << urlErrorText(std::get<UrlError>(parsed));
  const Url& url = std::get<Url>(parsed);
  EXPECT_EQ(url.host(), output->asString());
  EXPECT_EQ(url.pathname(), "/x");
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ToAscii);
INSTANTIATE_TEST_SUITE_P(Cases, ToAscii, testing::Range<std::size_t>(0, cases().size()));

}  // namespace
}  // namespace parvane
