// Tokenizer properties the tree builder relies on beyond what the html5lib suites check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

}  // namespace
}  // namespace parvane
