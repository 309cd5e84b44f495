// The component views of a parsed URL, and parsing relative to bases the parser made.

#include <gtest/gtest.h>

#include <string>

#include "parvane/url.h"

namespace parvane {
namespace {

Url parsed(std::string_view input, const Url* base = nullptr) {
  UrlParseResult result = parseUrl(input, base);
  EXPECT_TRUE(std::holds_alternative<Url>(result))
      << input << ": " << urlErrorText(std::get<UrlError>(result));
  return std::holds_alternative<Url>(result) ? std::get<Url>(std::move(result)) : Url();
}

TEST(UrlComponents, ViewsIntoTheHref) {
  Url url = parsed("HTTPS://User:Pa%20ss@EXAMPLE.com:8443/a/../b/./c.css?q=1#frag");
  EXPECT_EQ(url.href(), "https://User:Pa%20ss@example.com:8443/b/c.css?q=1#frag");
  EXPECT_EQ(url.scheme(), "https");
  EXPECT_EQ(url.username(), "User");
  EXPECT_EQ(url.password(), "Pa%20ss");
  EXPECT_EQ(url.host(), "example.com");
  EXPECT_TRUE(url.hasHost());
  EXPECT_EQ(url.port(), 8443);
  EXPECT_EQ(url.pathname(), "/b/c.css");
  EXPECT_EQ(url.search(), "?q=1");
  EXPECT_EQ(url.hash(), "#frag");
  EXPECT_FALSE(url.hasOpaquePath());
}

TEST(UrlComponents, HostsAndPaths) {
  struct Case {
    const char* input;
    const char* href;
    const char* host;
    bool hasHost;
    const char* pathname;
  };
  const Case cases[] = {
      {"http://h:80/", "http://h/", "h", true, "/"},  // the default port is dropped
      {"http://0x7f.1/", "http://127.0.0.1/", "127.0.0.1", true, "/"},
      {"http://[0:0:0:0:0:ffff:c000:0201]/", "http://[::ffff:c000:201]/", "[::ffff:c000:201]", true,
       "/"},
      {"http://B\xC3\xBC"
       "cher.de/",
       "http://xn--bcher-kva.de/", "xn--bcher-kva.de", true, "/"},
      {"file:///C|/a.css", "file:///C:/a.css", "", true, "/C:/a.css"},
      {"file://localhost/tmp/a.css", "file:///tmp/a.css", "", true, "/tmp/a.css"},
      {"mailto:someone@example.com", "mailto:someone@example.com", "", false,
       "someone@example.com"},
      {"web+demo:/.//not-a-host/", "web+demo:/.//not-a-host/", "", false, "//not-a-host/"},
      {"sc://%C3%A9/x", "sc://%C3%A9/x", "%C3%A9", true, "/x"},
  };
  for (const Case& c : cases) {
    Url url = parsed(c.input);
    EXPECT_EQ(url.href(), c.href) << c.input;
    EXPECT_EQ(url.host(), c.host) << c.input;
    EXPECT_EQ(url.hasHost(), c.hasHost) << c.input;
    EXPECT_EQ(url.pathname(), c.pathname) << c.input;
  }
}

TEST(UrlComponents, EmptyQueryAndFragmentStayInTheHref) {
  Url url = parsed("http://h/a?#");
  EXPECT_EQ(url.href(), "http://h/a?#");
  EXPECT_EQ(url.search(), "");
  EXPECT_EQ(url.hash(), "");
}

TEST(UrlComponents, ParsedUrlsServeAsBases) {
  // Each base is read back from its own serialization; these cover the components it must
  // recover: a path that starts with an empty segment, an empty host, a query, an opaque path.
  struct Case {
    const char* base;
    const char* input;
    const char* href;
  };
  const Case cases[] = {
      {"https://h/a/b.css?x#y", "c.css", "https://h/a/c.css"},
      {"https://h/a/b.css?x#y", "?z", "https://h/a/b.css?z"},
      {"https://h/a/b.css?x#y", "#z", "https://h/a/b.css?x#z"},
      {"https://h/a/b.css?x#y", "", "https://h/a/b.css?x"},
      {"https://u:p@h:8080/a/", "/r", "https://u:p@h:8080/r"},
      {"web+demo:/.//p/q", "r", "web+demo:/.//p/r"},
      {"file:///C:/dir/a.css", "/b.css", "file:///C:/b.css"},
      {"file:///srv/site/", "css/a.css", "file:///srv/site/css/a.css"},
      {"file://server/share/a.css", "b.css", "file://server/share/b.css"},
      {"mailto:x", "#f", "mailto:x#f"},
  };
  for (const Case& c : cases) {
    Url base = parsed(c.base);
    EXPECT_EQ(parsed(c.input, &base).href(), c.href) << c.input << " against " << c.base;
  }
}

}  // namespace
}  // namespace parvane
