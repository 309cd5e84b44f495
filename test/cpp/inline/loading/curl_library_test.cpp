// Opening libcurl at run time: a missing, foreign or too old library is refused with a message
// that names it.

#include "inline/loading/curl_library.h"

#include <gtest/gtest.h>

#include <string>

namespace parvane {
namespace {

TEST(CurlLibraryTest, OpensTheSystemLibcurl) {
  Expected<CurlLibrary, std::string> curl = openCurlLibrary("libcurl.so.4");
  ASSERT_TRUE(curl) << curl.error();
  // Calls through the opened library, which shows that the function was really bound and not just
  // that the file was found.
  EXPECT_STREQ(curl.value().easyStrerror(CURLE_OK), "No error");
}

TEST(CurlLibraryTest, RefusesWhatCannotServe) {
  struct Case {
    std::string candidates;
    std::string expected;
  };
  // The candidates fail at successive steps: the first cannot be opened, the second opens but
  // lacks a curl function, and the third is libcurl but reports too low a version.
  const Case cases[] = {
      {"libcurl-missing.so.9", "libcurl-missing.so.9: cannot open shared object file"},
      {"libm.so.6", "libm.so.6 has no function curl_version_info, so it is not libcurl"},
      {PARVANE_OLD_LIBCURL,
       "is libcurl 7.74.0, older than 7.85.0, the first that can limit requests to http and "
       "https"},
  };
  for (const Case& c : cases) {
    Expected<CurlLibrary, std::string> curl = openCurlLibrary(c.candidates);
    ASSERT_FALSE(curl) << c.candidates;
    // Only a part is compared, since the full message holds further text, such as the closing hint
    // checked next.
    EXPECT_NE(curl.error().find(c.expected), std::string::npos) << curl.error();
    EXPECT_NE(curl.error().find("http(s) stylesheets need libcurl 7.85 or newer"),
              std::string::npos)
        << curl.error();
  }
}

TEST(CurlLibraryTest, TakesTheFirstCandidateThatServes) {
  // Colons separate the candidates. The double colon leaves an empty entry, which must not end the
  // search, and the old library is passed over as well before libcurl.so.4 serves.
  Expected<CurlLibrary, std::string> curl = openCurlLibrary(std::string("libcurl-missing.so.9::") +
                                                            PARVANE_OLD_LIBCURL + ":libcurl.so.4");
  EXPECT_TRUE(curl) << curl.error();
}

}  // namespace
}  // namespace parvane
