// The node limit stops a tree that grows far beyond its input, and nothing below it.
#include <gtest/gtest.h>

#include <string>

#include "html/parser.h"

namespace parvane {
namespace {

// Distinct formatting elements left open, then blocks that each recreate all of them: the tree
// grows with the product of the two counts while the input grows with their sum.
std::string reconstructedFormatting(int formatting, int blocks) {
  std::string html = "<p>";
  for (int i = 0; i < formatting; ++i) html += "<b class=" + std::to_string(i) + ">";
  for (int i = 0; i < blocks; ++i) html += "<p>x";
  return html;
}

TEST(ParserNodeLimit, ExactLimitPassesAndOneLessStops) {
  const std::string html = "<!DOCTYPE html><p>a<b>b</b><!--c--></p>";
  const std::size_t needed = parseHtml(html, 0, ParseMode::WholeDocument).nodeCount();
  EXPECT_FALSE(parseHtml(html, 0, ParseMode::WholeDocument, needed).nodeLimitExceeded());
  EXPECT_TRUE(parseHtml(html, 0, ParseMode::WholeDocument, needed - 1).nodeLimitExceeded());
  EXPECT_TRUE(parseHtml(html, 0, ParseMode::Fragment, 4).nodeLimitExceeded());
  EXPECT_TRUE(parseHtmlFragment(html, 0, ns::html, "td", 4).nodeLimitExceeded());
}

TEST(ParserNodeLimit, QuadraticReconstructionStopsSoonAfterTheLimit) {
  const std::string html = reconstructedFormatting(300, 300);
  Document unlimited = parseHtml(html, 0, ParseMode::WholeDocument);
  ASSERT_GT(unlimited.nodeCount(), 300u * 300u);

  const std::size_t limit = 8 * html.size();
  Document limited = parseHtml(html, 0, ParseMode::WholeDocument, limit);
  EXPECT_TRUE(limited.nodeLimitExceeded());
  // Parsing stops after the token that crossed the limit; one token recreates at most the
  // list of active formatting elements.
  EXPECT_LE(limited.nodeCount(), limit + 300 + 2);
}

TEST(ParserNodeLimit, LongAttributesCopiedIntoRecreatedElementsCount) {
  // One formatting element with a 20,000-byte class, recreated in each of 2,000 blocks: few
  // nodes, but 40 MB of copied attribute text.
  std::string html = "<p><b class=\"" + std::string(20000, 'a') + "\">";
  for (int i = 0; i < 2000; ++i) html += "<p>x";
  Document limited = parseHtml(html, 0, ParseMode::WholeDocument, 8 * html.size());
  EXPECT_TRUE(limited.nodeLimitExceeded());
  EXPECT_LT(limited.nodeCount(), 8 * html.size() / 16);

  // The same attribute once, without recreation, is far below the limit.
  std::string once = "<p class=\"" + std::string(20000, 'a') + "\">x</p>";
  EXPECT_FALSE(parseHtml(once, 0, ParseMode::WholeDocument, once.size()).nodeLimitExceeded());
}

}  // namespace
}  // namespace parvane
