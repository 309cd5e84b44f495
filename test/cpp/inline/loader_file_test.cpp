// Reading stylesheet files: prefixes, missing and unreadable files, invalid UTF-8.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "inline/default_loader.h"

namespace parvane {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh directory of its own, so names such as "a.css" can recur from test to
// test without one seeing another's files.
class LoaderFileTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/parvane-loader-XXXXXX";
    // mkdtemp replaces the six X characters in place, so the pattern has to be a writable array
    // and dir_ can only be set after the call.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // Most of these tests create no locked.css, so the overloads that report through an error_code
    // are used: the throwing ones would raise an exception from teardown for the missing file.
    std::error_code ignored;
    fs::permissions(dir_ / "locked.css", fs::perms::owner_all, ignored);
    fs::remove_all(dir_, ignored);
  }

  // Creates any missing parent folders, so "css/a.css" works as a name, and returns the full path
  // for handing to the loader.
  std::string write(const std::string& name, const std::string& bytes) {
    fs::path path = dir_ / name;
    fs::create_directories(path.parent_path());
    // Binary mode keeps line ends as given. The stream is a temporary, so it is flushed and closed
    // when this statement ends, before the loader can open the file.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  fs::path dir_;
  DefaultStylesheetLoader loader_;
};

TEST_F(LoaderFileTest, ReadsTheBytesUnchanged) {
  // A byte-order mark and CRLF line ends stay as they are.
  const std::string css = "\xEF\xBB\xBF.a { color: red; }\r\n/* \xC3\xA9 */";
  std::string path = write("a.css", css);
  Result<std::string> text = loader_.loadFromPath(path);
  ASSERT_TRUE(text) << text.error().display();
  EXPECT_EQ(text.value(), css);
}

TEST_F(LoaderFileTest, StripsEveryLeadingFilePrefix) {
  std::string path = write("a.css", "a{}");
  for (const std::string& location :
       {"file://" + path, "file://file://" + path, "file://file://file://" + path}) {
    Result<std::string> text = loader_.loadStylesheet(location);
    ASSERT_TRUE(text) << location << ": " << text.error().display();
    EXPECT_EQ(text.value(), "a{}");
  }
}

TEST_F(LoaderFileTest, KeepsPercentEscapesAndHostsInThePath) {
  write("a b.css", "a{}");
  // The file on disk has a real space in its name. Taken literally, "%20" names a different file,
  // which does not exist.
  Result<std::string> escaped = loader_.loadFromPath("file://" + (dir_ / "a%20b.css").string());
  ASSERT_FALSE(escaped);
  EXPECT_EQ(escaped.error().display(), "Missing stylesheet file: " + (dir_ / "a%20b.css").string());

  Result<std::string> withHost = loader_.loadFromPath("file://localhost" + dir_.string());
  ASSERT_FALSE(withHost);
  EXPECT_EQ(withHost.error().display(), "Missing stylesheet file: localhost" + dir_.string());
}

TEST_F(LoaderFileTest, ReadsRelativePathsFromTheWorkingDirectory) {
  write("css/a.css", "rel{}");
  fs::path previous = fs::current_path();
  fs::current_path(dir_);
  Result<std::string> text = loader_.loadStylesheet("css/a.css");
  // The working directory belongs to the whole process. It is restored before the first assertion,
  // because a failing ASSERT returns from the test at once.
  fs::current_path(previous);
  ASSERT_TRUE(text) << text.error().display();
  EXPECT_EQ(text.value(), "rel{}");
}

TEST_F(LoaderFileTest, MissingFileNamesThePathWithoutPrefixes) {
  std::string path = (dir_ / "absent.css").string();
  Result<std::string> text = loader_.loadStylesheet("file://file://" + path);
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error().kind(), InlinerError::Kind::MissingStylesheet);
  EXPECT_EQ(text.error().display(), "Missing stylesheet file: " + path);

  Result<std::string> relative = loader_.loadStylesheet("a.css-that-does-not-exist");
  ASSERT_FALSE(relative);
  EXPECT_EQ(relative.error().display(), "Missing stylesheet file: a.css-that-does-not-exist");
}

TEST_F(LoaderFileTest, OtherFailuresCarryTheOperatingSystemText) {
  // The empty file exists so that "sub/a.css/b.css" has a regular file where a folder is needed.
  write("sub/a.css", "");
  struct Case {
    std::string path;
    int errorNumber;
  };
  const Case cases[] = {
      {dir_.string(), EISDIR},                         // a directory
      {(dir_ / "sub/a.css/b.css").string(), ENOTDIR},  // a file used as a folder
  };
  for (const Case& c : cases) {
    Result<std::string> text = loader_.loadFromPath(c.path);
    ASSERT_FALSE(text) << c.path;
    EXPECT_EQ(text.error().kind(), InlinerError::Kind::Io);
    // Built from strerror so that the wording follows the C library. On Linux EISDIR is 21, which
    // gives "Is a directory (os error 21)".
    EXPECT_EQ(text.error().display(), std::string(std::strerror(c.errorNumber)) + " (os error " +
                                          std::to_string(c.errorNumber) + ")");
  }
}

TEST_F(LoaderFileTest, PermissionDeniedCarriesTheOperatingSystemText) {
  if (geteuid() == 0) {
    GTEST_SKIP() << "running as root, where file permissions do not bind";
  }
  std::string path = write("locked.css", "a{}");
  // With no permission bits even the owner cannot open the file. The expected 13 is EACCES on
  // Linux.
  fs::permissions(path, fs::perms::none);
  Result<std::string> text = loader_.loadFromPath(path);
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error().kind(), InlinerError::Kind::Io);
  EXPECT_EQ(text.error().display(), "Permission denied (os error 13)");
}

TEST_F(LoaderFileTest, InvalidUtf8IsAnIoError) {
  // Four ways to be malformed: 0xFF never occurs in UTF-8, 0xC3 lacks its continuation byte, ED A0
  // 80 encodes the surrogate U+D800, and C0 AF is an overlong form of "/".
  for (const std::string& bytes : {std::string("a{}\xFF"), std::string("\xC3"),
                                   std::string("\xED\xA0\x80"), std::string("\xC0\xAF")}) {
    std::string path = write("bad.css", bytes);
    Result<std::string> text = loader_.loadFromPath(path);
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error().kind(), InlinerError::Kind::Io);
    EXPECT_EQ(text.error().display(), "stream did not contain valid UTF-8");
  }
}

TEST_F(LoaderFileTest, PathWithAZeroByteIsRefused) {
  // Handing it to the operating system would silently open the file named by the part before it.
  std::string path = write("a.css", "a{}");
  // The explicit length 9 covers the zero byte and the eight characters of ".ignored". Without it
  // the string would end at the zero byte and add nothing to the path.
  Result<std::string> text = loader_.loadFromPath(path + std::string("\0.ignored", 9));
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error().kind(), InlinerError::Kind::Io);
  EXPECT_EQ(text.error().display(), "file name contained an unexpected NUL byte");
}

TEST_F(LoaderFileTest, OnlyLowercaseHttpPrefixesAreFetched) {
  // "HTTP://" is not the http prefix, so it names a file.
  Result<std::string> text = loader_.loadStylesheet("HTTP://127.0.0.1/a.css");
  // The missing-file message, with the location intact, shows that the name went to the file
  // reader and no connection was tried.
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error().display(), "Missing stylesheet file: HTTP://127.0.0.1/a.css");
}

}  // namespace
}  // namespace parvane
