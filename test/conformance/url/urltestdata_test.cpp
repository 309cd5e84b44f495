// Every parse case of urltestdata.json: a case either fails, or gives the expected href and
// component getters.

#include <gtest/gtest.h>

#include <string>

#include "common/test_data.h"
#include "parvane/url.h"
#include "url_cases.h"

namespace parvane {
namespace {

using url_conformance::stringMember;

// Loaded on first use and kept for the whole run. The instantiation at the end needs the size
// during registration, and the tests then index the same vector.
const std::vector<json::Value>& cases() {
  static const std::vector<json::Value> loaded = url_conformance::loadCases("urltestdata.json");
  return loaded;
}

std::string describe(const json::Value& entry) {
  return json::toString(entry);
}

class UrlTestData : public testing::TestWithParam<std::size_t> {};

TEST(UrlTestDataFile, HasCases) {
  PARVANE_SKIP_WITHOUT_TEST_DATA("conformance/url");
  EXPECT_GT(cases().size(), 500u);
}

TEST_P(UrlTestData, ParsesAsExpected) {
  const json::Value& entry = cases()[GetParam()];
  SCOPED_TRACE(describe(entry));
  const std::string input = stringMember(entry, "input");
  const json::Value* baseText = entry.find("base");

  // Stays empty when the entry has no base or a null one, and the input is then parsed on its own.
  std::optional<Url> base;
  if (baseText && baseText->isString()) {
    UrlParseResult parsedBase = parseUrl(baseText->asString());
    const json::Value* failure = entry.find("failure");
    const bool expectFailure = failure && failure->isBool() && failure->asBool();
    if (std::holds_alternative<UrlError>(parsedBase)) {
      // A case whose base does not parse expects the whole parse to fail.
      EXPECT_TRUE(expectFailure) << "base failed: " << urlErrorText(std::get<UrlError>(parsedBase));
      return;
    }
    // The URL moves out of the parse result, because the pointer passed to the next parse must
    // refer to an object that outlives this block.
    base = std::get<Url>(std::move(parsedBase));
  }

  UrlParseResult parsed = parseUrl(input, base ? &*base : nullptr);
  const json::Value* failure = entry.find("failure");
  if (failure && failure->isBool() && failure->asBool()) {
    // The streamed message is evaluated only when the check fails, so std::get<Url> does not throw
    // on the expected error.
    EXPECT_TRUE(std::holds_alternative<UrlError>(parsed))
        << "parsed as " << std::get<Url>(parsed).href();
    return;
  }
  // This has to stop the test, since std::get<Url> below would throw on an error result.
  ASSERT_TRUE(std::holds_alternative<Url>(parsed))
      << "failed with " << urlErrorText(std::get<UrlError>(parsed));
  const Url& url = std::get<Url>(parsed);
  EXPECT_EQ(url.href(), stringMember(entry, "href"));
  // scheme() comes without the colon that the expected protocol carries: "https" is compared as
  // "https:".
  EXPECT_EQ(std::string(url.scheme()) + ":", stringMember(entry, "protocol"));
  EXPECT_EQ(url.username(), stringMember(entry, "username"));
  EXPECT_EQ(url.password(), stringMember(entry, "password"));
  EXPECT_EQ(url.host(), stringMember(entry, "hostname"));
  // A URL without a port gives an empty string, as does an entry whose port member is missing.
  std::string port = url.port() ? std::to_string(*url.port()) : std::string();
  EXPECT_EQ(port, stringMember(entry, "port"));
  // The expected host includes the port while url.host() does not, so host "a" with port 8080 is
  // compared as "a:8080".
  std::string host(url.host());
  if (!port.empty()) host += ":" + port;
  EXPECT_EQ(host, stringMember(entry, "host"));
  EXPECT_EQ(url.pathname(), stringMember(entry, "pathname"));
  EXPECT_EQ(url.search(), stringMember(entry, "search"));
  EXPECT_EQ(url.hash(), stringMember(entry, "hash"));
}

// Without the data file the range is empty, which GoogleTest would otherwise report as a failure.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(UrlTestData);
INSTANTIATE_TEST_SUITE_P(Cases, UrlTestData, testing::Range<std::size_t>(0, cases().size()));

}  // namespace
}  // namespace parvane
