#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/block_cache.h"
#include "html/dom/node.h"

namespace parvane {

// The node arena of a document: blocks that are allocated as the document grows and never move,
// so adding a node never copies the nodes before it. Block k holds firstBlockSize << k nodes up
// to kLargestBlock, which keeps the room reserved past the last node under one largest block.
// Every block is a whole number of chunks of kChunk nodes, and a table of the chunks finds any
// node by one shift and one load, with no branch: a walk that chases links from node to node
// waits on each lookup.
class NodeBlocks {
 public:
  static constexpr unsigned kLargestBlockShift = 16;
  static constexpr std::size_t kLargestBlock = std::size_t{1} << kLargestBlockShift;
  // Blocks after the first grow anyway, so a larger first block would buy nothing.
  static constexpr std::size_t kLargestFirstBlock = kLargestBlock;
  static constexpr unsigned kChunkShift = 10;
  static constexpr std::size_t kChunk = std::size_t{1} << kChunkShift;
  // One chunk, which holds a typical e-mail document's nodes; blocks come from the thread's
  // cache, so a small document pays nothing for the room it leaves unused.
  static constexpr std::size_t kSmallestFirstBlock = kChunk;

  // The first block has room for `firstBlockSize` nodes, rounded up to a power of two and held
  // between kSmallestFirstBlock and kLargestFirstBlock.
  explicit NodeBlocks(std::size_t firstBlockSize)
      : shift_(
            static_cast<unsigned>(std::bit_width(std::bit_ceil(std::clamp<std::size_t>(
                                      firstBlockSize, kSmallestFirstBlock, kLargestFirstBlock))) -
                                  1)),
        doublingBlocks_(kLargestBlockShift - shift_) {}

  NodeBlocks(NodeBlocks&& other) noexcept
      : shift_(other.shift_),
        doublingBlocks_(other.doublingBlocks_),
        blocks_(std::exchange(other.blocks_, {})),
        chunks_(std::exchange(other.chunks_, {})),
        chunkBlocks_(std::exchange(other.chunkBlocks_, {})),
        size_(std::exchange(other.size_, 0)) {}
  NodeBlocks& operator=(NodeBlocks&& other) noexcept {
    if (this == &other) return *this;
    destroyNodes();
    shift_ = other.shift_;
    doublingBlocks_ = other.doublingBlocks_;
    blocks_ = std::exchange(other.blocks_, {});
    chunks_ = std::exchange(other.chunks_, {});
    chunkBlocks_ = std::exchange(other.chunkBlocks_, {});
    size_ = std::exchange(other.size_, 0);
    return *this;
  }
  ~NodeBlocks() { destroyNodes(); }

  NodeId push(Node node) { return emplace(node); }

  // Constructs the node in its slot from `payload`, with no links.
  template <class Payload>
  NodeId emplace(Payload payload) {
    NodeId id = size_;
    if (id > std::numeric_limits<NodeLink>::max()) throw std::bad_alloc();
    if (id == chunks_.size() << kChunkShift) addBlock();
    std::construct_at(&(*this)[id], payload);
    ++size_;
    return id;
  }

  const Node& operator[](NodeId id) const { return chunks_[id >> kChunkShift][id & (kChunk - 1)]; }
  Node& operator[](NodeId id) { return chunks_[id >> kChunkShift][id & (kChunk - 1)]; }

  std::size_t size() const { return size_; }

  std::size_t blockCount() const { return blocks_.size(); }
  // The block that holds the node.
  std::size_t blockOf(NodeId id) const { return chunkBlocks_[id >> kChunkShift]; }
  // Gives the block's memory to the system at once: none of its nodes may be read again.
  void releaseBlock(std::size_t block) { blocks_[block].release(); }

 private:
  // Blocks are raw storage from the thread's block cache, whose nodes are constructed as they are
  // pushed.
  static_assert(alignof(Node) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
  void addBlock() {
    std::size_t nodes = std::size_t{1}
                        << (shift_ + std::min<std::size_t>(blocks_.size(), doublingBlocks_));
    Node* start = static_cast<Node*>(blocks_.emplace_back(nodes * sizeof(Node)).data());
    for (std::size_t chunk = 0; chunk < nodes; chunk += kChunk) {
      chunks_.push_back(start + chunk);
      chunkBlocks_.push_back(static_cast<std::uint32_t>(blocks_.size() - 1));
    }
  }

  // Nodes own nothing (their texts and records live in the document), so giving the blocks back
  // ends them.
  static_assert(std::is_trivially_destructible_v<Node>);
  void destroyNodes() {
    size_ = 0;
    chunks_.clear();
    chunkBlocks_.clear();
    blocks_.clear();
  }

  unsigned shift_;
  std::size_t doublingBlocks_;  // the blocks smaller than kLargestBlock
  std::vector<CachedBlock> blocks_;
  std::vector<Node*> chunks_;
  std::vector<std::uint32_t> chunkBlocks_;  // by chunk, the block it lies in
  std::size_t size_ = 0;
};

}  // namespace parvane
