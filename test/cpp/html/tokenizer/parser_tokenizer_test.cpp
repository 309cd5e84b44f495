// Tokenizer properties the tree builder relies on beyond what the html5lib suites check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/utf8_text.h"
#include "html/tokenizer/tokenizer.h"

namespace parvane {
namespace {

std::vector<Token> tokens(std::string_view input, std::vector<std::string>& texts) {
  std::vector<Token> out;
  Tokenizer tokenizer(input);
  while (true) {
    Token token = tokenizer.next();
    texts.emplace_back(token.text);
    out.push_back(token);
    if (token.type == TokenType::EndOfFile) return out;
  }
}

// The in table mode decides about a whole text run at once, which needs every run of text
// between two other tokens to arrive as a single character token.
TEST(ParserTokenizer, TextBetweenTagsIsOneToken) {
  std::vector<std::string> texts;
  std::vector<Token> list =
      tokens(std::string("<p>a &amp; b < c &#x41;\0 d &unknown; e</p>", 42), texts);
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[1].type, TokenType::Characters);
  EXPECT_EQ(texts[1], std::string("a & b < c A\0 d &unknown; e", 26));
}

TEST(ParserTokenizer, TextBeforeEndOfFileInsideACommentIsFlushedOnce) {
  std::vector<std::string> texts;
  std::vector<Token> list = tokens("x<!--y", texts);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].type, TokenType::Characters);
  EXPECT_EQ(texts[0], "x");
  EXPECT_EQ(list[1].type, TokenType::Comment);
  EXPECT_EQ(texts[1], "y");
  EXPECT_EQ(list[2].type, TokenType::EndOfFile);
}

TEST(ParserTokenizer, PreprocessingKeepsCleanInputAsAView) {
  std::string storage;
  std::string_view clean = "<p>caf\xC3\xA9</p>";
  EXPECT_EQ(preprocessInput(clean, storage).data(), clean.data());
  EXPECT_EQ(preprocessInput("a\r\nb\xC3", storage), "a\nb\xEF\xBF\xBD");
  EXPECT_EQ(withoutByteOrderMark("\xEF\xBB\xBFx"), "x");
  EXPECT_EQ(withoutByteOrderMark("x\xEF\xBB\xBF"), "x\xEF\xBB\xBF");
}

// The scan for the first byte to rewrite steps over many bytes at once: a carriage return or an
// invalid byte at any position around those steps must still be found.
TEST(ParserTokenizer, PreprocessingFindsARewriteAtEveryPosition) {
  struct Case {
    std::string_view inserted;
    std::string_view rewritten;
  };
  const Case cases[] = {{"\r", "\n"},
                        {"\r\n", "\n"},
                        {"\xFF", "\xEF\xBF\xBD"},
                        {"\xC3", "\xEF\xBF\xBD"},
                        {"\xC3\xA9", "\xC3\xA9"}};
  for (const Case& c : cases) {
    for (std::size_t length = 0; length <= 70; ++length) {
      for (std::size_t at = 0; at <= length; ++at) {
        std::string input(length, 'a');
        input.insert(at, c.inserted);
        std::string expected(length, 'a');
        expected.insert(at, c.rewritten);
        std::string storage;
        EXPECT_EQ(preprocessInput(input, storage), expected)
            << "length " << length << ", at " << at;
      }
    }
  }
}

// The rewrite a byte at a time, which the scan over runs of clean bytes must agree with.
std::string preprocessedByteByByte(std::string_view raw) {
  std::string out;
  for (std::size_t i = 0; i < raw.size();) {
    if (raw[i] == '\r') {
      out.push_back('\n');
      i += (i + 1 < raw.size() && raw[i + 1] == '\n') ? 2 : 1;
      continue;
    }
    Utf8Sequence sequence = utf8SequenceAt(raw, i);
    out.append(sequence.valid ? raw.substr(i, sequence.length) : "\xEF\xBF\xBD");
    i += sequence.length;
  }
  return out;
}

// After a rewrite the scan resumes over many bytes at once: any second rewrite, at any distance
// after the first and before the end, must be found as well.
TEST(ParserTokenizer, PreprocessingFindsEveryRewriteAfterTheFirst) {
  const std::string_view pieces[] = {"\r", "\r\n", "\r\r", "\xFF", "\xC3", "\xE2\x82", "\xC3\xA9"};
  for (std::string_view first : pieces) {
    for (std::string_view second : pieces) {
      for (std::size_t gap = 0; gap <= 40; ++gap) {
        for (std::size_t tail : {0, 1, 7, 17}) {
          std::string input = "ab" + std::string(first) + std::string(gap, 'c') +
                              std::string(second) + std::string(tail, 'd');
          std::string storage;
          EXPECT_EQ(preprocessInput(input, storage), preprocessedByteByByte(input))
              << "gap " << gap << ", tail " << tail;
        }
      }
    }
  }
}

}  // namespace
}  // namespace parvane
