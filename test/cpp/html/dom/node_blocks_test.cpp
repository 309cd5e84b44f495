// The block arena against a plain vector of nodes, and parses whose arena starts at different
// sizes against each other.

#include "html/dom/node_blocks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/test_data.h"
#include "html/parser.h"
#include "html/serializer.h"

namespace parvane {
namespace {

Node textNode(std::size_t i) {
  Node node(DocumentData{});
  node.parent = static_cast<NodeLink>(i);
  node.setLastChild(static_cast<NodeLink>(3 * i + 1));
  return node;
}

TEST(NodeBlocks, EveryIdFindsItsNodeAsAVectorWould) {
  for (std::size_t firstBlockSize : {0UL, 1UL, 3UL, 32UL, 64UL, 1000UL, 1UL << 15, 1UL << 40}) {
    NodeBlocks blocks(firstBlockSize);
    std::vector<Node> plain;
    // Past the doubling blocks into several of the largest.
    for (std::size_t i = 0; i < 4 * NodeBlocks::kLargestBlock + 20000; ++i) {
      EXPECT_EQ(blocks.push(textNode(i)), i);
      plain.push_back(textNode(i));
    }
    ASSERT_EQ(blocks.size(), plain.size());
    for (NodeId id = 0; id < plain.size(); ++id) {
      ASSERT_EQ(blocks[id].parent, plain[id].parent) << "first block " << firstBlockSize;
      ASSERT_EQ(blocks[id].lastChild(), plain[id].lastChild());
    }
  }
}

TEST(NodeBlocks, NodesNeverMoveAsTheArenaGrows) {
  NodeBlocks blocks(4);
  std::vector<const Node*> addresses;
  for (std::size_t i = 0; i < 5000; ++i) {
    addresses.push_back(&blocks[blocks.push(textNode(i))]);
  }
  for (NodeId id = 0; id < addresses.size(); ++id) ASSERT_EQ(&blocks[id], addresses[id]);
}

// Nodes live in raw blocks that the arena hands on when it is moved: the moved-to arena, also one
// that held nodes of its own, must find every node where it was.
TEST(NodeBlocks, MovesHandOnEveryNode) {
  constexpr std::size_t kNodes = 3 * NodeBlocks::kLargestBlock;
  NodeBlocks blocks(1);
  for (std::size_t i = 0; i < kNodes; ++i) blocks.push(textNode(i));
  const Node* last = &blocks[kNodes - 1];

  NodeBlocks moved(std::move(blocks));
  EXPECT_EQ(moved.size(), kNodes);
  EXPECT_EQ(&moved[kNodes - 1], last);

  NodeBlocks overwritten(4);
  for (std::size_t i = 0; i < 10; ++i) overwritten.push(textNode(kNodes + i));
  overwritten = std::move(moved);
  ASSERT_EQ(overwritten.size(), kNodes);
  for (NodeId id = 0; id < kNodes; ++id) {
    ASSERT_EQ(overwritten[id].parent, static_cast<NodeLink>(id));
    ASSERT_EQ(overwritten[id].lastChild(), static_cast<NodeLink>(3 * id + 1));
  }
}

std::string parsedAndSerialized(std::string_view html, std::size_t capacity) {
  Document document = parseHtml(html, capacity, ParseMode::WholeDocument);
  SerializerHooks asWritten;
  std::string out;
  EXPECT_TRUE(serializeChildren(document, kDocumentNode, asWritten, out));
  return out;
}

TEST(NodeBlocks, CorpusParsesAreTheSameWhateverTheFirstBlock) {
  PARVANE_SKIP_WITHOUT_TEST_DATA("corpus");
  const std::filesystem::path corpus = test_data::directory() / "corpus";
  std::string all;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus)) {
    if (entry.path().extension() != ".html") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    std::string html = contents.str();
    all += html;
    // One block holding every node is the arena a vector with enough room would be.
    std::string oneBlock = parsedAndSerialized(html, html.size());
    for (std::size_t capacity : {0UL, 1UL, 32UL}) {
      EXPECT_EQ(parsedAndSerialized(html, capacity), oneBlock) << entry.path();
    }
  }
  // All templates in one input: thousands of nodes across many blocks.
  EXPECT_EQ(parsedAndSerialized(all, 0), parsedAndSerialized(all, all.size()));
}

// A thread's document blocks come back to it holding the bytes of its earlier documents; a parse
// into them must match one into fresh memory, which a new thread's empty cache hands out.
TEST(NodeBlocks, CorpusParsesIntoReusedBlocksMatchFreshOnes) {
  PARVANE_SKIP_WITHOUT_TEST_DATA("corpus");
  const std::filesystem::path corpus = test_data::directory() / "corpus";
  std::vector<std::string> documents;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus)) {
    if (entry.path().extension() != ".html") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    documents.push_back(contents.str());
  }
  ASSERT_FALSE(documents.empty());
  for (std::size_t i = 0; i < documents.size(); ++i) {
    // Another document's blocks, freed just before, are this parse's.
    parsedAndSerialized(documents[(i + 1) % documents.size()], 0);
    std::string reused = parsedAndSerialized(documents[i], 0);
    std::string fresh;
    std::thread([&] { fresh = parsedAndSerialized(documents[i], 0); }).join();
    EXPECT_EQ(reused, fresh) << i;
  }
}

}  // namespace
}  // namespace parvane
