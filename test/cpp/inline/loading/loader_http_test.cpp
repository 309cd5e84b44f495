// Fetching stylesheets over HTTP from a server the test runs itself on 127.0.0.1.

#include <gtest/gtest.h>

#include <string>

#include "http_test_server.h"
#include "inline/loading/default_loader.h"

namespace parvane {
namespace {

using testing_http::HttpTestServer;
using testing_http::Response;

// Drives DefaultStylesheetLoader against a small HTTP server with a fixed table of paths, started
// anew for each test. A location goes through load or straight to loadFromUrl, and the test
// compares the returned text or the error, which is of kind Network and ends with the location.
// The server's request lines prove how many requests a load caused, which is how redirects and an
// early stop are checked. The last tests need no server, because their locations fail before any
// response could arrive.
class LoaderHttpTest : public testing::Test {
 protected:
  // The redirects form a chain, /twice.css to /moved.css to /a.css, while /loop.css leads to
  // itself for ever. The header of /huge-header.css is 1 MiB long, beside a body of three bytes.
  LoaderHttpTest()
      : server_({
            {"/a.css", {200, ".a { color: red; }", {{"Content-Type", "text/css"}}}},
            {"/missing.css", {404, "<html><body>Not here</body></html>", {}}},
            {"/error.css", {500, "oops", {}}},
            {"/moved.css", {302, "", {{"Location", "/a.css"}}}},
            {"/twice.css", {301, "", {{"Location", "/moved.css"}}}},
            {"/loop.css", {302, "", {{"Location", "/loop.css"}}}},
            {"/latin1.css", {200, "p::before { content: 'caf\xE9'; }", {}}},
            {"/empty.css", {200, "", {}}},
            {"/bom.css", {200, "\xEF\xBB\xBF.b { color: blue; }", {}}},
            {"/huge-header.css", {200, "p{}", {{"X-Big", std::string(1 << 20, 'a')}}}},
        }) {}

  HttpTestServer server_;
  DefaultStylesheetLoader loader_;
};

// An error status fails the load (load_confinement_test.cpp).
TEST_F(LoaderHttpTest, ReturnsTheBodyOfASuccessfulResponse) {
  struct Case {
    const char* path;
    const char* body;
  };
  // An empty body with status 200 is a valid, empty stylesheet and not a failure.
  const Case cases[] = {
      {"/a.css", ".a { color: red; }"},
      {"/empty.css", ""},
  };
  for (const Case& c : cases) {
    Result<std::string> text = loader_.load(server_.url(c.path), {});
    ASSERT_TRUE(text) << c.path << ": " << text.error().display();
    EXPECT_EQ(text.value(), c.body) << c.path;
  }
}

TEST_F(LoaderHttpTest, SendsAGetRequest) {
  ASSERT_TRUE(loader_.loadFromUrl(server_.url("/a.css"), {}));
  // ASSERT guards the index below: with no request recorded there would be no element 0.
  ASSERT_EQ(server_.requestLines().size(), 1u);
  EXPECT_EQ(server_.requestLines()[0], "GET /a.css HTTP/1.1");
}

TEST_F(LoaderHttpTest, FollowsRedirects) {
  Result<std::string> text = loader_.loadFromUrl(server_.url("/twice.css"), {});
  ASSERT_TRUE(text) << text.error().display();
  EXPECT_EQ(text.value(), ".a { color: red; }");
  // One request each for /twice.css, /moved.css and /a.css.
  EXPECT_EQ(server_.requestLines().size(), 3u);
}

TEST_F(LoaderHttpTest, GivesUpAfterTenRedirects) {
  std::string location = server_.url("/loop.css");
  Result<std::string> text = loader_.loadFromUrl(location, {});
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error().kind(), InlinerError::Kind::Network);
  EXPECT_EQ(text.error().display(), "Maximum (10) redirects followed: " + location);
  // The first request and the ten redirects followed make eleven; the eleventh redirect is refused
  // without another request.
  EXPECT_EQ(server_.requestLines().size(), 11u);
}

TEST_F(LoaderHttpTest, ReplacesInvalidUtf8) {
  Result<std::string> text = loader_.loadFromUrl(server_.url("/latin1.css"), {});
  ASSERT_TRUE(text) << text.error().display();
  // The lone byte E9 is not valid UTF-8 and becomes U+FFFD, the three bytes EF BF BD. The same
  // byte in a file would fail the load.
  EXPECT_EQ(text.value(), "p::before { content: 'caf\xEF\xBF\xBD'; }");
}

TEST_F(LoaderHttpTest, DropsALeadingByteOrderMark) {
  Result<std::string> text = loader_.loadFromUrl(server_.url("/bom.css"), {});
  ASSERT_TRUE(text) << text.error().display();
  EXPECT_EQ(text.value(), ".b { color: blue; }");
}

TEST_F(LoaderHttpTest, BodyLargerThanTheLimitIsANetworkError) {
  // ".a { color: red; }" has 18 bytes; the limit applies before the byte-order mark is dropped.
  struct Case {
    const char* path;
    std::size_t limit;
    bool fits;
  };
  // A body of exactly the limit fits, as 18 against 18 shows, and 0 means no limit. /bom.css has
  // 19 bytes of text and 3 of mark, 22 in all, so it exceeds 21 although the text alone would fit.
  const Case cases[] = {
      {"/a.css", 18, true}, {"/a.css", 17, false}, {"/bom.css", 21, false}, {"/a.css", 0, true}};
  for (const Case& c : cases) {
    LoadContext context;
    context.limits.maxStylesheetSize = c.limit;
    const std::string location = server_.url(c.path);
    Result<std::string> text = loader_.loadFromUrl(location, context);
    ASSERT_EQ(bool(text), c.fits) << c.path << " " << c.limit;
    if (!c.fits) {
      EXPECT_EQ(text.error().kind(), InlinerError::Kind::Network);
      EXPECT_EQ(text.error().display(),
                "Stylesheet larger than " + std::to_string(c.limit) + " bytes: " + location);
    }
  }
}

TEST_F(LoaderHttpTest, AHeaderTooLargeSaysSo) {
  const std::string location = server_.url("/huge-header.css");
  Result<std::string> text = loader_.loadFromUrl(location, {});
  ASSERT_FALSE(text);
  // Status and body are fine here, so the header alone fails the load. The message names the cause
  // and the bound instead of passing on a general client error.
  EXPECT_EQ(text.error().display(),
            "Response header too large (libcurl accepts 100 KiB per header): " + location);
}

TEST_F(LoaderHttpTest, RequestedStopSendsNoRequest) {
  std::stop_source stop;
  stop.request_stop();
  const std::string location = server_.url("/a.css");
  // The stop is requested before the call, so the load has to notice it before it connects.
  Result<std::string> text = loader_.loadFromUrl(location, LoadContext{{}, stop.get_token()});
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error().display(), "Stylesheet load stopped: " + location);
  // An error alone would not prove this: the request could have been sent and its answer dropped.
  EXPECT_TRUE(server_.requestLines().empty());
}

TEST(LoaderHttp, ClosedPortIsANetworkError) {
  const std::string port = std::to_string(testing_http::closedPort());
  // The connection is refused before any TLS handshake, so https needs no certificate here.
  for (const char* scheme : {"http", "https"}) {
    std::string location = std::string(scheme) + "://127.0.0.1:" + port + "/a.css";
    Result<std::string> text = DefaultStylesheetLoader().load(location, {});
    ASSERT_FALSE(text) << location;
    EXPECT_EQ(text.error().kind(), InlinerError::Kind::Network);
    const std::string display = text.error().display();
    EXPECT_TRUE(display.ends_with(": " + location)) << display;
    // The 2 stands for ": " before the location, so a longer message must hold some text of its
    // own. That text comes from the client and is not compared word for word.
    EXPECT_GT(display.size(), location.size() + 2) << "the client's text comes first";
  }
}

TEST(LoaderHttp, LocationsThatAreNoUrlAreNetworkErrors) {
  struct Case {
    const char* location;
    const char* display;
  };
  // Each text begins with "http" and is therefore treated as a URL, then fails while it is parsed.
  // The messages are fixed, so they are compared in full.
  const Case cases[] = {
      // Begins with "http", so it is fetched, but it has no scheme.
      {"httpdocs/a.css", "relative URL without a base: httpdocs/a.css"},
      {"http://[::1/a.css", "invalid IPv6 address: http://[::1/a.css"},
      {"https://:443/a.css", "empty host: https://:443/a.css"},
  };
  for (const Case& c : cases) {
    Result<std::string> text = DefaultStylesheetLoader().load(c.location, {});
    ASSERT_FALSE(text) << c.location;
    EXPECT_EQ(text.error().kind(), InlinerError::Kind::Network);
    EXPECT_EQ(text.error().display(), c.display);
  }
}

TEST(LoaderHttp, SchemesOtherThanHttpAreRefused) {
  // "httpx:" begins with "http" and so is fetched; the client speaks only http and https.
  Result<std::string> text = DefaultStylesheetLoader().load("httpx://127.0.0.1/a.css", {});
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error().kind(), InlinerError::Kind::Network);
  // Only the end is compared, because the words before it are the client's own.
  EXPECT_TRUE(text.error().display().ends_with(": httpx://127.0.0.1/a.css"));
}

}  // namespace
}  // namespace parvane
