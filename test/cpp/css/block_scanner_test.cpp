/*
 * Checks `scanToStop`, which looks for a semicolon or curly bracket outside nested blocks, in two
 * ways. Random texts compare it with a slower reference scan built on the tokenizer, for both the
 * stop reported and the position reached. A table of short texts then fixes the expected results
 * by hand, so an error shared by both scans can still show.
 */
#include "css/block_scanner.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace parvane::css {
namespace {

// The scan as CSS Syntax Level 3 states it, token by token. The byte-level scan must agree with
// it everywhere.
ScanStop scanByTokens(Tokenizer& tokens, ScanStops stops) {
  // The closing kinds still awaited, innermost last; stops count only while this is empty.
  std::vector<TokenKind> open;
  while (true) {
    // Remembered before the token is read, so that a stop can be left unread for the caller.
    std::size_t before = tokens.position();
    std::optional<TokenKind> kind = tokens.skipToken();
    if (!kind) return ScanStop::End;
    if (open.empty()) {
      ScanStop stop = ScanStop::End;
      if (*kind == TokenKind::Semicolon && stops.semicolon) stop = ScanStop::Semicolon;
      if (*kind == TokenKind::CurlyBracketBlock && stops.openCurly) stop = ScanStop::OpenCurly;
      if (*kind == TokenKind::CloseCurlyBracket && stops.closeCurly) stop = ScanStop::CloseCurly;
      if (stop != ScanStop::End) {
        tokens.seek(before);
        return stop;
      }
    }
    // Reached by an opening curly bracket only when it was not a stop. In "a{;}" the scan ends at
    // 1 if `openCurly` is set; otherwise the block is entered and its semicolon is passed over.
    if (opensBlock(*kind)) {
      // Only the closer of the innermost block pops. In "(})}" the first curly bracket is ignored
      // inside the parenthesis, ")" empties the stack, and the last one can stop the scan at 3.
      open.push_back(closingKindOf(*kind));
    } else if (!open.empty() && open.back() == *kind) {
      open.pop_back();
    }
  }
}

TEST(ScanToStop, AgreesWithTokenByTokenScan) {
  // Random texts made of the fragments where the two could part ways, malformed UTF-8 included.
  const std::vector<std::string> fragments = {
      "url(",        "URL(",     "u\\72l(",  "\\75 rl(",
      "\\75\r\nrl(", "url( 'a'", "url(\"",   "#",
      "@",           "(",        ")",        "[",
      "]",           "{",        "}",        ";",
      "'",           "\"",       "\\",       "\n",
      "\r\n",        "/*",       "*/",       "<!--",
      "-->",         " ",        "a",        "1",
      ".",           "-",        "x:",       "\\;",
      "\\(",         "%",        "e",        "f(",
      "\\\n",        "\\31 ",    "\xC3\xA9", "*",
      "url",         "(a;b)",    "'\\'",     "'\\\r\n",
      "/",           "<",        "!",        "\\\\",
      "\t",          "\f",       "\r",       std::string(1, '\0'),
      "'\\75\n",     "\\A ",     "u",        "r",
      "l",           "L",        "\xC3",     "\xE2\x82",
      "\x80",        "\xF0",
  };
  // The fixed seed keeps a failing text reproducible from run to run.
  std::mt19937 random(12345);
  std::uniform_int_distribution<std::size_t> pick(0, fragments.size() - 1);
  std::uniform_int_distribution<int> length(1, 24);
  for (int round = 0; round < 20000; ++round) {
    std::string css;
    for (int i = length(random); i > 0; --i) css += fragments[pick(random)];
    // The three low bits choose the stops, so 5 means semicolon and closing curly bracket; 0 asks
    // for no stop and must run to the end.
    for (int stopSet = 0; stopSet < 8; ++stopSet) {
      ScanStops stops{.semicolon = (stopSet & 1) != 0,
                      .openCurly = (stopSet & 2) != 0,
                      .closeCurly = (stopSet & 4) != 0};
      // Each scan moves its tokenizer, so each gets its own over the same text.
      Tokenizer fast(css);
      Tokenizer reference(css);
      ScanStop fastStop = scanToStop(fast, stops);
      ScanStop referenceStop = scanByTokens(reference, stops);
      ASSERT_EQ(fastStop, referenceStop) << css << " stops " << stopSet;
      ASSERT_EQ(fast.position(), reference.position()) << css << " stops " << stopSet;
    }
  }
}

TEST(ScanToStop, StopsOnlyAtDepthZero) {
  struct Case {
    std::string_view css;
    ScanStops stops;
    ScanStop stop;
    // Offset of the stopping byte itself, or the length of the text when nothing stops the scan.
    // In "url(a;b);c" the semicolon at 5 belongs to the URL, so the answer is 8.
    std::size_t position;
  };
  const Case cases[] = {
      {"a(;);b", {.semicolon = true}, ScanStop::Semicolon, 4},
      {"url(a;b);c", {.semicolon = true}, ScanStop::Semicolon, 8},
      {"url('a;b');c", {.semicolon = true}, ScanStop::Semicolon, 10},
      {"'a;b';c", {.semicolon = true}, ScanStop::Semicolon, 5},
      {"/*;*/;", {.semicolon = true}, ScanStop::Semicolon, 5},
      {"\\;;", {.semicolon = true}, ScanStop::Semicolon, 2},
      {"a{;}", {.semicolon = true}, ScanStop::End, 4},
      {"a{;}", {.semicolon = true, .openCurly = true}, ScanStop::OpenCurly, 1},
      {"(})}", {.closeCurly = true}, ScanStop::CloseCurly, 3},
      {"[)]}", {.closeCurly = true}, ScanStop::CloseCurly, 3},
      {"a}", {.semicolon = true}, ScanStop::End, 2},
  };
  for (const Case& c : cases) {
    Tokenizer tokens(c.css);
    EXPECT_EQ(scanToStop(tokens, c.stops), c.stop) << c.css;
    EXPECT_EQ(tokens.position(), c.position) << c.css;
  }
}

}  // namespace
}  // namespace parvane::css
