// Confined loading: files beneath stylesheetRoot only, URLs of allowedOrigins only, redirects
// included, and error responses refused.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "http_test_server.h"
#include "inline/loading/default_loader.h"
#include "inline/loading/load_confinement.h"
#include "inline/loading/loaded_stylesheet_cache.h"
#include "linked_stylesheets_test_loader.h"
#include "parvane/parvane.h"

namespace parvane {
namespace {

namespace fs = std::filesystem;
using testing_http::HttpTestServer;
using testing_http::Response;

// Checks confinement at three depths: checkLocationAllowed called directly, a whole Inliner call,
// and DefaultStylesheetLoader fetching from a local HTTP server. The first fixture builds a root
// with a file outside it and symlinks leading out, and its tests compare the verdict as text. The
// second fixture serves fixed responses and hands a LoadConfinement to the loader through
// LoadContext, so a redirect is judged while the fetch is under way. The server's recorded request
// lines show which requests were really sent.
class StylesheetRootTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/parvane-root-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // The root sits one level below the temporary directory, which leaves room for files that are
    // outside the root yet still removed by TearDown.
    root_ = dir_ / "site";
    fs::create_directories(root_ / "css");
    std::ofstream(root_ / "css" / "a.css") << "p{color:red}";
    std::ofstream(dir_ / "secret.css") << "const apiKey = 1; p{color:blue}";
    fs::create_symlink(dir_ / "secret.css", root_ / "css" / "link.css");
    // This link points at the parent of the root, so root/up/site is the root again. A path
    // through it starts with the root's name but leads outside.
    fs::create_directory_symlink(dir_, root_ / "up");
    confinement_.stylesheetRoot = root_.string();
  }
  void TearDown() override {
    std::error_code ignored;
    // remove_all deletes symlinks without following them, so the loop through "up" does no harm.
    // The error_code overload reports a failure there instead of throwing.
    fs::remove_all(dir_, ignored);
  }

  // Turns both outcomes into one string, so a test can compare success and exact error text alike.
  // confinement_ is read at each call, so a test may change it between calls.
  std::string display(const std::string& location) {
    Result<void> allowed = checkLocationAllowed(location, confinement_);
    return allowed ? "allowed" : allowed.error().display();
  }

  fs::path dir_;
  fs::path root_;
  LoadConfinement confinement_;
};

TEST_F(StylesheetRootTest, OnlyFilesBeneathTheRootAreAllowed) {
  const std::string root = root_.string();
  EXPECT_EQ(display(root + "/css/a.css"), "allowed");
  EXPECT_EQ(display("file://" + root + "/css/a.css"), "allowed");
  EXPECT_EQ(display(root + "/css/../css/a.css"), "allowed");
  // Inside the root a missing file may be told as missing; outside, nothing is told.
  EXPECT_EQ(display(root + "/css/none.css"), "Missing stylesheet file: " + root + "/css/none.css");
  // The symlink cases begin with the root's own name, so comparing prefixes would let them
  // through. For root/up/site/../secret.css, "up" leads to dir_, "site" back to the root and ".."
  // to dir_ again, which gives dir_/secret.css. The missing none.css must get the same refusal as
  // a file that exists, and the root itself is not beneath the root.
  const std::string refused[] = {
      root + "/../secret.css",
      "file://" + root + "/../secret.css",
      "/etc/passwd",
      "file:///proc/self/environ",
      root + "/css/link.css",
      root + "/up/secret.css",
      root + "/up/site/../secret.css",
      root + "/../none.css",
      root,
  };
  for (const std::string& location : refused) {
    EXPECT_EQ(display(location), "Stylesheet outside stylesheetRoot: " + location) << location;
  }
}

TEST_F(StylesheetRootTest, RelativePathsAreReadAgainstTheWorkingDirectory) {
  // The working directory belongs to the whole process, so it is put back at the end. The checks
  // in between use EXPECT, which carries on after a mismatch and so reaches that last line.
  const fs::path saved = fs::current_path();
  fs::current_path(root_);
  EXPECT_EQ(display("css/a.css"), "allowed");
  EXPECT_EQ(display("../secret.css"), "Stylesheet outside stylesheetRoot: ../secret.css");
  // A relative root is read against the working directory too: here "." names the same directory
  // as root_.
  confinement_.stylesheetRoot = ".";
  EXPECT_EQ(display("css/a.css"), "allowed");
  fs::current_path(saved);
}

// The refusal comes before the cache and the loader: nothing is read, nothing is served.
TEST_F(StylesheetRootTest, TheCallFailsBeforeTheLoaderIsAsked) {
  // The loader knows this location and would serve it, so a failure can't be mistaken for a
  // missing file. The test keeps its own pointer to ask for the calls after the options are moved
  // away.
  auto loader = std::make_shared<CountingLoader>(
      std::map<std::string, std::string, std::less<>>{{"/etc/passwd", "p{color:red}"}});
  InlinerOptions options;
  options.loader = loader;
  options.loadConfinement = confinement_;
  options.cache = std::make_shared<LoadedStylesheetCache>(4);
  // The cache holds the same location as well, so a lookup made before the check would succeed.
  // The lock is a temporary that ends with this statement, before the Inliner needs the cache.
  options.cache->lock().store("/etc/passwd", "p{color:green}");
  Result<std::string> result =
      Inliner(std::move(options)).inlineDocument("<link rel=stylesheet href=/etc/passwd><p>x</p>");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().display(), "Stylesheet outside stylesheetRoot: /etc/passwd");
  EXPECT_TRUE(loader->calls().empty());
}

// GoogleTest builds a new fixture for each test, so the server's request count starts from zero
// every time.
class AllowedOriginsTest : public testing::Test {
 protected:
  AllowedOriginsTest()
      : server_({
            {"/a.css", {200, "p{color:red}", {}}},
            {"/missing.css", {404, "<html><body>Not here</body></html>", {}}},
            {"/error.css", {500, "oops", {}}},
            {"/moved.css", {302, "", {{"Location", "/a.css"}}}},
        }) {}

  Result<std::string> load(const std::string& location, const LoadConfinement& confinement) {
    LoadContext context;
    // The context only points at the caller's confinement, which must live until load returns.
    context.confinement = &confinement;
    return DefaultStylesheetLoader().load(location, context);
  }

  std::string origin() const { return "http://127.0.0.1:" + std::to_string(server_.port()); }

  HttpTestServer server_;
};

TEST_F(AllowedOriginsTest, OnlyListedOriginsAreAllowed) {
  LoadConfinement confinement;
  confinement.allowedOrigins = std::vector<std::string>{origin(), "https://cdn.example"};
  EXPECT_TRUE(checkLocationAllowed(origin() + "/a.css", confinement));
  EXPECT_TRUE(checkLocationAllowed("https://cdn.example/x.css", confinement));
  // The first four each miss a listed origin by scheme, port or host; localhost does not count as
  // 127.0.0.1. The last begins with "http" and so is judged as a URL, though it has no origin that
  // could match.
  for (const std::string& location : std::vector<std::string>{
           "http://cdn.example/x.css", "https://cdn.example:8443/x.css", "https://other/x.css",
           "http://localhost:" + std::to_string(server_.port()) + "/a.css", "httpdocs/a.css"}) {
    Result<void> allowed = checkLocationAllowed(location, confinement);
    ASSERT_FALSE(allowed) << location;
    EXPECT_EQ(allowed.error().kind(), InlinerError::Kind::Network);
    EXPECT_EQ(allowed.error().display(), "Origin not in allowedOrigins: " + location);
  }
  // An emptied list is still a list: it now refuses the URL accepted above instead of lifting the
  // limit.
  confinement.allowedOrigins->clear();
  EXPECT_FALSE(checkLocationAllowed(origin() + "/a.css", confinement));
  // Files are bounded by the root alone.
  EXPECT_TRUE(checkLocationAllowed("/tmp/a.css", confinement));
  // The check decides from the location alone and sends nothing, even for the origin that was
  // allowed.
  EXPECT_TRUE(server_.requestLines().empty());
}

TEST_F(AllowedOriginsTest, ARedirectToAnotherOriginIsNotFollowed) {
  LoadConfinement confinement;
  confinement.allowedOrigins = std::vector<std::string>{origin()};
  ASSERT_TRUE(load(server_.url("/moved.css"), confinement));
  // One request for /moved.css and one for /a.css; the relative Location keeps the same origin.
  EXPECT_EQ(server_.requestLines().size(), 2u);

  // The same server under another name is another origin.
  HttpTestServer redirecting({{"/away.css", {302, "", {{"Location", server_.url("/a.css")}}}}});
  // Only the redirecting server is listed, so the first request is allowed and its redirect, which
  // leads to another port, is not.
  confinement.allowedOrigins =
      std::vector<std::string>{"http://127.0.0.1:" + std::to_string(redirecting.port())};
  Result<std::string> text = load(redirecting.url("/away.css"), confinement);
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error().display(), "Redirect to an origin not in allowedOrigins (" +
                                        server_.url("/a.css") +
                                        "): " + redirecting.url("/away.css"));
  // Still the two requests from the first half: the refused target was never asked.
  EXPECT_EQ(server_.requestLines().size(), 2u);
}

TEST_F(AllowedOriginsTest, ErrorStatusesFailAsNetworkErrors) {
  for (auto [path, status] :
       {std::pair{"/missing.css", 404}, {"/error.css", 500}, {"/unknown.css", 404}}) {
    Result<std::string> text = load(server_.url(path), {});
    ASSERT_FALSE(text) << path;
    EXPECT_EQ(text.error().kind(), InlinerError::Kind::Network);
    EXPECT_EQ(text.error().display(),
              "HTTP status " + std::to_string(status) + ": " + server_.url(path));
  }
}

}  // namespace
}  // namespace parvane
