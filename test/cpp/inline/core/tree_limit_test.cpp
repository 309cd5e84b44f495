// The tree size limit: hostile documents fail with a clear error, real ones never meet it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/test_data.h"
#include "parvane/parvane.h"

namespace parvane {
namespace {

// The HTML parser reopens formatting elements left open by a closed paragraph inside the next one,
// so the tree gets about formatting * blocks nodes while the input grows only by their sum. The
// numbered class keeps the b elements distinct, as the parser reopens at most three identical
// ones.
std::string reconstructedFormatting(int formatting, int blocks) {
  std::string html = "<p>";
  for (int i = 0; i < formatting; ++i) html += "<b class=" + std::to_string(i) + ">";
  for (int i = 0; i < blocks; ++i) html += "<p>x";
  return html;
}

Result<std::string> inlineWithLimit(std::string_view html, std::size_t nodesPerByte) {
  InlinerOptions options;
  options.loadRemoteStylesheets = false;
  options.maxTreeNodesPerInputByte = nodesPerByte;
  return Inliner(std::move(options)).inlineDocument(html);
}

TEST(TreeLimit, ReconstructedFormattingFailsWithTheLimitInTheMessage) {
  const std::string html = reconstructedFormatting(3000, 3000);
  Result<std::string> result = Inliner(InlinerOptions{}).inlineDocument(html);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().kind(), InlinerError::Kind::TreeTooLarge);
  // The 8 repeats the default per-byte option, so a change of that default has to be made here
  // too.
  const std::size_t limit = kTreeNodeAllowance + 8 * html.size();
  EXPECT_EQ(result.error().display(), "Document tree exceeds " + std::to_string(limit) +
                                          " nodes (the limit for an input of " +
                                          std::to_string(html.size()) + " bytes)");

  Result<std::string> fragment = Inliner(InlinerOptions{}).inlineFragment(html, "p{color:red}");
  ASSERT_FALSE(fragment.ok());
  EXPECT_EQ(fragment.error().kind(), InlinerError::Kind::TreeTooLarge);
}

// The input is 40,015 bytes and makes some 15,000 nodes, far below 8 per byte, so a plain node
// count would let it pass. The failure depends on the 20,000-byte attribute being charged for its
// copies as well.
TEST(TreeLimit, ALongAttributeRecreatedInEveryBlockFails) {
  std::string html = "<p><b class=\"" + std::string(20000, 'a') + "\">";
  for (int i = 0; i < 5000; ++i) html += "<p>x";
  Result<std::string> result = Inliner(InlinerOptions{}).inlineDocument(html);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().kind(), InlinerError::Kind::TreeTooLarge);
}

TEST(TreeLimit, TheOptionMovesOrLiftsTheLimit) {
  // About 40,000 nodes from 2,000 bytes: over 8 per byte plus the allowance, under 32.
  const std::string html = reconstructedFormatting(200, 200);
  // The html is 3,293 bytes, so 8 per byte gives 26,344 nodes before the allowance and 32 gives
  // 105,376.
  EXPECT_FALSE(inlineWithLimit(html, 8).ok());
  EXPECT_TRUE(inlineWithLimit(html, 32).ok());
  EXPECT_TRUE(inlineWithLimit(html, 0).ok());
}

TEST(TreeLimit, ShortInputsHaveTheFixedAllowance) {
  // Tiny inputs imply html, head and body: several nodes for one byte.
  EXPECT_TRUE(inlineWithLimit("x", 1).ok());
  // These 313 bytes make 420 b elements alone, so at one node per byte they pass through the
  // allowance.
  EXPECT_TRUE(inlineWithLimit(reconstructedFormatting(20, 20), 1).ok());
}

TEST(TreeLimit, CorpusInlinesWithOneNodePerByte) {
  PARVANE_SKIP_WITHOUT_TEST_DATA("corpus");
  const std::filesystem::path corpus = test_data::directory() / "corpus";
  ASSERT_TRUE(std::filesystem::exists(corpus)) << corpus;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus)) {
    if (entry.path().extension() != ".html") continue;
    std::ifstream file(entry.path(), std::ios::binary);
    std::stringstream html;
    html << file.rdbuf();
    Result<std::string> result = inlineWithLimit(html.str(), 1);
    // The streamed message is evaluated on failure only, so error() is not asked of a successful
    // result.
    EXPECT_TRUE(result.ok()) << entry.path() << ": " << result.error().display();
  }
}

}  // namespace
}  // namespace parvane
