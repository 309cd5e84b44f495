// Each kind of parse failure, where the URL Standard fails, with its error text.

#include <gtest/gtest.h>

#include <string>

#include "parvane/url.h"

namespace parvane {
namespace {

// Parses the base first and hands parseUrl a pointer to it, so the base must itself be a valid
// URL. EXPECT_TRUE does not end the function: a base that fails is reported with its text, and
// std::get then throws std::bad_variant_access.
UrlParseResult parseWithBase(std::string_view input, std::string_view baseText) {
  UrlParseResult base = parseUrl(baseText);
  EXPECT_TRUE(std::holds_alternative<Url>(base)) << baseText;
  return parseUrl(input, &std::get<Url>(base));
}

TEST(UrlErrors, TextsAreFixed) {
  struct Case {
    UrlError error;
    const char* text;
  };
  // The apostrophe in the SetHostOnCannotBeABaseUrl text is U+2019, spelled as its three UTF-8
  // bytes, so an ASCII one would not match. That error and Overflow are checked here for their
  // text alone; no input below produces them.
  const Case cases[] = {
      {UrlError::EmptyHost, "empty host"},
      {UrlError::IdnaError, "invalid international domain name"},
      {UrlError::InvalidPort, "invalid port number"},
      {UrlError::InvalidIpv4Address, "invalid IPv4 address"},
      {UrlError::InvalidIpv6Address, "invalid IPv6 address"},
      {UrlError::InvalidDomainCharacter, "invalid domain character"},
      {UrlError::RelativeUrlWithoutBase, "relative URL without a base"},
      {UrlError::RelativeUrlWithCannotBeABaseBase, "relative URL with a cannot-be-a-base base"},
      {UrlError::SetHostOnCannotBeABaseUrl,
       "a cannot-be-a-base URL doesn\xE2\x80\x99t have a host to set"},
      {UrlError::Overflow, "URLs more than 4 GB are not supported"},
  };
  for (const Case& c : cases) EXPECT_EQ(urlErrorText(c.error), c.text);
}

TEST(UrlErrors, EachFailureHasItsKind) {
  struct Case {
    const char* input;
    UrlError error;
  };
  // Several inputs sit just past a limit: port 65536 is one more than 16 bits hold, 0x100000000 is
  // 2^32, one more than the largest IPv4 address, and 256 is one too many for the last part of a
  // dotted address. The twenty-digit port is too large even for 64 bits, so a parser that let its
  // sum wrap could miss it. %25 decodes to a percent sign, which a domain may not contain. The sc
  // inputs take the path of a scheme that is not special.
  const Case cases[] = {
      {"images/", UrlError::RelativeUrlWithoutBase},
      {"", UrlError::RelativeUrlWithoutBase},
      {"//host/a.css", UrlError::RelativeUrlWithoutBase},
      {"http://", UrlError::EmptyHost},
      {"https://user@/a.css", UrlError::EmptyHost},
      {"https://:443/", UrlError::EmptyHost},
      {"http://%C2%AD/", UrlError::EmptyHost},  // a host that maps to nothing
      {"http://h:65536/", UrlError::InvalidPort},
      {"http://h:8a/", UrlError::InvalidPort},
      {"sc://h:99999999999999999999/", UrlError::InvalidPort},
      {"http://1.2.3.256/", UrlError::InvalidIpv4Address},
      {"http://0x100000000/", UrlError::InvalidIpv4Address},
      {"http://1.2.3.4.5/", UrlError::InvalidIpv4Address},
      {"http://[::1/", UrlError::InvalidIpv6Address},
      {"http://[1:2]/", UrlError::InvalidIpv6Address},
      {"sc://[::1/", UrlError::InvalidIpv6Address},
      {"http://a b/", UrlError::InvalidDomainCharacter},
      {"http://a%25b/", UrlError::InvalidDomainCharacter},
      {"http://a%00b/", UrlError::InvalidDomainCharacter},
      {"sc://a^b/", UrlError::InvalidDomainCharacter},
      {"http://xn--a.\xC3\x9F/", UrlError::IdnaError},
      {"http://\xCD\xB8.net/", UrlError::IdnaError},  // U+0378 is unassigned
      {"http://%FF/", UrlError::IdnaError},           // not UTF-8 once decoded
      {"file://[/", UrlError::InvalidIpv6Address},
  };
  for (const Case& c : cases) {
    UrlParseResult parsed = parseUrl(c.input);
    // An input that parses ends the whole test here, since the next line needs the error to be
    // there. The message may call std::get<Url> because GoogleTest evaluates it only when the
    // assertion fails, which is when the result holds a Url.
    ASSERT_TRUE(std::holds_alternative<UrlError>(parsed))
        << c.input << " parsed as " << std::get<Url>(parsed).href();
    EXPECT_EQ(std::get<UrlError>(parsed), c.error)
        << c.input << ": " << urlErrorText(std::get<UrlError>(parsed));
  }
}

// A mailto URL has no hierarchy of segments to resolve a.css against, while #top leaves the path
// alone and only adds a fragment to it.
TEST(UrlErrors, RelativeToAnOpaquePathOnlyAFragmentWorks) {
  UrlParseResult relative = parseWithBase("a.css", "mailto:someone@example.com");
  ASSERT_TRUE(std::holds_alternative<UrlError>(relative));
  EXPECT_EQ(std::get<UrlError>(relative), UrlError::RelativeUrlWithCannotBeABaseBase);

  UrlParseResult fragment = parseWithBase("#top", "mailto:someone@example.com");
  ASSERT_TRUE(std::holds_alternative<Url>(fragment));
  EXPECT_EQ(std::get<Url>(fragment).href(), "mailto:someone@example.com#top");
}

}  // namespace
}  // namespace parvane
