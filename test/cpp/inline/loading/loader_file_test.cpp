// Reading stylesheet files: file URLs, missing, unreadable and irregular files, size limits,
// byte-order marks, invalid UTF-8.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "http_test_server.h"
#include "inline/loading/default_loader.h"

namespace parvane {
namespace {

namespace fs = std::filesystem;
using testing_http::closedPort;

// Drives DefaultStylesheetLoader against real files in a temporary directory made for each test.
// Tests create files with write(), pass their paths or file URLs to load or loadFromPath, and
// compare the text or the exact error kind and message. load picks between file and HTTP by the
// location's beginning, while loadFromPath goes straight to the file. Apart from missing files,
// failures to read a file are of kind Io; a location fetched over HTTP fails as Network.
class LoaderFileTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/parvane-loader-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    // Gives back the rights that the permission test takes away. In the other tests the file does
    // not exist, and that error is ignored.
    fs::permissions(dir_ / "locked.css", fs::perms::owner_all, ignored);
    fs::remove_all(dir_, ignored);
  }

  // Creates missing parent directories and replaces an earlier file of the same name. Binary mode
  // keeps the bytes exactly as given, and the temporary stream is closed at the end of its
  // statement, so the file is complete before the path is returned.
  std::string write(const std::string& name, const std::string& bytes) {
    fs::path path = dir_ / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  fs::path dir_;
  DefaultStylesheetLoader loader_;
};

TEST_F(LoaderFileTest, DropsOnlyALeadingByteOrderMark) {
  // CRLF line ends and a mark after the start stay as they are.
  const std::string css = ".a { color: red; }\r\n/* \xC3\xA9 \xEF\xBB\xBF */";
  // File and expected text differ only in the first three bytes, the mark itself.
  std::string path = write("a.css", "\xEF\xBB\xBF" + css);
  Result<std::string> text = loader_.loadFromPath(path, {});
  ASSERT_TRUE(text) << text.error().display();
  EXPECT_EQ(text.value(), css);
}

TEST_F(LoaderFileTest, StripsEveryLeadingFilePrefix) {
  std::string path = write("a.css", "a{}");
  for (const std::string& location :
       {"file://" + path, "file://file://" + path, "file://file://file://" + path}) {
    Result<std::string> text = loader_.load(location, {});
    ASSERT_TRUE(text) << location << ": " << text.error().display();
    EXPECT_EQ(text.value(), "a{}");
  }
}

TEST_F(LoaderFileTest, FileUrlsArePercentDecodedAndMayNameLocalhost) {
  write("my dir/a b.css", "spaced{}");
  write("caf\xC3\xA9/\xC3\xA9.css", "accented{}");
  struct Case {
    std::string location;
    const char* css;
  };
  // Escaped and raw spaces or UTF-8 bytes lead to the same file: %C3%A9 decodes to the two bytes
  // used in the directory's name. Scheme and host are matched in any case, "file:" may stand
  // without the double slash, and query and fragment are not part of the path.
  const Case cases[] = {
      {"file://" + (dir_ / "my%20dir/a%20b.css").string(), "spaced{}"},
      {"file://" + (dir_ / "my dir/a b.css").string(), "spaced{}"},
      {"file://localhost" + (dir_ / "my%20dir/a%20b.css").string(), "spaced{}"},
      {"FILE://LOCALHOST" + (dir_ / "my%20dir/a%20b.css").string(), "spaced{}"},
      {"file://" + (dir_ / "caf%C3%A9/%C3%A9.css").string(), "accented{}"},
      {"file://" + (dir_ / "caf\xC3\xA9/\xC3\xA9.css").string(), "accented{}"},
      {"file:" + (dir_ / "my%20dir/a%20b.css?query#fragment").string(), "spaced{}"},
  };
  for (const Case& c : cases) {
    Result<std::string> text = loader_.load(c.location, {});
    ASSERT_TRUE(text) << c.location << ": " << text.error().display();
    EXPECT_EQ(text.value(), c.css) << c.location;
  }
}

TEST_F(LoaderFileTest, FileUrlsThatNameNoLocalPathAreRefused) {
  // The file exists, so the refusals of the first two locations below can't stem from a missing
  // file.
  write("a/b.css", "a{}");
  struct Case {
    std::string location;
    std::string display;
  };
  const std::string remote = "file://server" + (dir_ / "a/b.css").string();
  // Decoding %2F would turn one path segment into two and open a/b.css, so the encoded slash is
  // refused instead.
  const std::string slash = "file://" + dir_.string() + "/a%2Fb.css";
  const Case cases[] = {
      {remote, "file URL host must be \"localhost\" or empty: " + remote},
      {slash, "file URL path must not include encoded / characters: " + slash},
      {"file://[::1/a.css", "invalid IPv6 address: file://[::1/a.css"},
  };
  for (const Case& c : cases) {
    Result<std::string> text = loader_.loadFromPath(c.location, {});
    ASSERT_FALSE(text) << c.location;
    // These are malformed URLs, yet the kind is Io and not Network, because the location is read
    // as a file.
    EXPECT_EQ(text.error().kind(), InlinerError::Kind::Io);
    EXPECT_EQ(text.error().display(), c.display);
  }
  // A decoded path is still missing under its decoded name.
  Result<std::string> missing =
      loader_.loadFromPath("file://" + dir_.string() + "/no%20such.css", {});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().display(),
            "Missing stylesheet file: " + dir_.string() + "/no such.css");
}

TEST_F(LoaderFileTest, ReadsRelativePathsFromTheWorkingDirectory) {
  write("css/a.css", "rel{}");
  fs::path previous = fs::current_path();
  fs::current_path(dir_);
  Result<std::string> text = loader_.load("css/a.css", {});
  // Restored before the ASSERT below, which may leave the test early and would otherwise strand
  // later tests in a deleted directory.
  fs::current_path(previous);
  ASSERT_TRUE(text) << text.error().display();
  EXPECT_EQ(text.value(), "rel{}");
}

TEST_F(LoaderFileTest, MissingFileNamesThePathWithoutPrefixes) {
  std::string path = (dir_ / "absent.css").string();
  Result<std::string> text = loader_.load("file://file://" + path, {});
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error().kind(), InlinerError::Kind::MissingStylesheet);
  // The message holds the path that was looked up, with both prefixes gone.
  EXPECT_EQ(text.error().display(), "Missing stylesheet file: " + path);

  // A relative name is reported as given, not completed with the working directory.
  Result<std::string> relative = loader_.load("a.css-that-does-not-exist", {});
  ASSERT_FALSE(relative);
  EXPECT_EQ(relative.error().display(), "Missing stylesheet file: a.css-that-does-not-exist");
}

TEST_F(LoaderFileTest, OtherFailuresCarryTheOperatingSystemText) {
  write("sub/a.css", "");
  struct Case {
    std::string path;
    int errorNumber;
  };
  // Neither case counts as a missing stylesheet: the first path exists but is a directory, and the
  // second goes through sub/a.css, which is a file.
  const Case cases[] = {
      {dir_.string(), EISDIR},                         // a directory
      {(dir_ / "sub/a.css/b.css").string(), ENOTDIR},  // a file used as a folder
  };
  for (const Case& c : cases) {
    Result<std::string> text = loader_.loadFromPath(c.path, {});
    ASSERT_FALSE(text) << c.path;
    EXPECT_EQ(text.error().kind(), InlinerError::Kind::Io);
    // The text is built from the error number. On Linux EISDIR is 21, which gives "Is a directory
    // (os error 21)".
    EXPECT_EQ(text.error().display(), std::string(std::strerror(c.errorNumber)) + " (os error " +
                                          std::to_string(c.errorNumber) + ")");
  }
}

TEST_F(LoaderFileTest, PermissionDeniedCarriesTheOperatingSystemText) {
  if (geteuid() == 0) {
    GTEST_SKIP() << "running as root, where file permissions do not bind";
  }
  // The name must match the one in TearDown, which restores this file's permissions.
  std::string path = write("locked.css", "a{}");
  fs::permissions(path, fs::perms::none);
  Result<std::string> text = loader_.loadFromPath(path, {});
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error().kind(), InlinerError::Kind::Io);
  EXPECT_EQ(text.error().display(), "Permission denied (os error 13)");
}

TEST_F(LoaderFileTest, InvalidUtf8IsAnIoError) {
  // Four ways to break UTF-8: a byte that never occurs in it, a lead byte with nothing after it,
  // an encoded surrogate, and an overlong form of "/". Files with such bytes fail, whereas an HTTP
  // body has them replaced.
  for (const std::string& bytes : {std::string("a{}\xFF"), std::string("\xC3"),
                                   std::string("\xED\xA0\x80"), std::string("\xC0\xAF")}) {
    std::string path = write("bad.css", bytes);
    Result<std::string> text = loader_.loadFromPath(path, {});
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error().kind(), InlinerError::Kind::Io);
    EXPECT_EQ(text.error().display(), "stream did not contain valid UTF-8");
  }
}

TEST_F(LoaderFileTest, PathWithAZeroByteIsRefused) {
  // Handing it to the operating system would silently open the file named by the part before it.
  std::string path = write("a.css", "a{}");
  // The length 9 counts the zero byte and the eight characters after it. Without it the string
  // would end at the zero byte, and the path would simply be that of a.css.
  Result<std::string> text = loader_.loadFromPath(path + std::string("\0.ignored", 9), {});
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error().kind(), InlinerError::Kind::Io);
  EXPECT_EQ(text.error().display(), "file name contained an unexpected NUL byte");
}

// The upper-case prefix has to be recognised, or the location would be looked up as a relative
// path. Nothing listens on the closed port, so the test needs no server.
TEST_F(LoaderFileTest, HttpPrefixesInAnyCaseAreFetched) {
  // Fetched, so the failure is the HTTP client's, not a missing file.
  const std::string location = "HTTP://127.0.0.1:" + std::to_string(closedPort()) + "/a.css";
  Result<std::string> text = loader_.load(location, {});
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error().kind(), InlinerError::Kind::Network);
  EXPECT_TRUE(text.error().display().ends_with(": " + location)) << text.error().display();
}

TEST_F(LoaderFileTest, OnlyRegularFilesAreRead) {
  std::string fifo = (dir_ / "pipe.css").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Nobody writes to the FIFO: opening it for a blocking read would wait for ever.
  for (const std::string& path : {fifo, std::string("/dev/zero"), std::string("/dev/null")}) {
    Result<std::string> text = loader_.loadFromPath(path, {});
    ASSERT_FALSE(text) << path;
    EXPECT_EQ(text.error().kind(), InlinerError::Kind::Io);
    EXPECT_EQ(text.error().display(), "Not a regular file: " + path);
  }
}

TEST_F(LoaderFileTest, FileLargerThanTheLimitIsRefused) {
  LoadContext context;
  context.limits.maxStylesheetSize = 8;
  struct Case {
    std::string bytes;
    bool fits;
  };
  // The texts have 7, 8 and 9 bytes: a file exactly as large as the limit still fits.
  const Case cases[] = {{"a{b:cd}", true}, {"a{b:cde}", true}, {"a{b:cdef}", false}};
  for (const Case& c : cases) {
    std::string path = write("sized.css", c.bytes);
    Result<std::string> text = loader_.loadFromPath(path, context);
    ASSERT_EQ(bool(text), c.fits) << c.bytes;
    if (!c.fits) {
      EXPECT_EQ(text.error().kind(), InlinerError::Kind::Io);
      EXPECT_EQ(text.error().display(), "Stylesheet larger than 8 bytes: " + path);
    }
  }
  context.limits.maxStylesheetSize = 0;  // no limit
  // One MiB of spaces, far above the limit of 8 used before, loads once the limit is 0.
  EXPECT_TRUE(loader_.loadFromPath(write("big.css", std::string(1 << 20, ' ')), context));
}

TEST_F(LoaderFileTest, RequestedStopEndsTheLoad) {
  std::stop_source stop;
  stop.request_stop();
  std::string path = write("a.css", "a{}");
  // The stop is requested before the load begins, so it fails although the file is there and
  // readable. The empty braces leave the context's first member at its defaults.
  Result<std::string> text = loader_.loadFromPath(path, LoadContext{{}, stop.get_token()});
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error().display(), "Stylesheet load stopped: " + path);
}

}  // namespace
}  // namespace parvane
