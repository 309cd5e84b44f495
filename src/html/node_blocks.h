#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <limits>
#include <new>
#include <vector>

#include "html/node.h"

namespace parvane {

// The node arena of a document: blocks that are allocated as the document grows and never move,
// so adding a node never copies the nodes before it. Block k holds firstBlockSize << k nodes up
// to kLargestBlock, which finds a node's block by one bit count or one shift, and keeps the
// room reserved past the last node under one largest block.
class NodeBlocks {
 public:
  static constexpr unsigned kLargestBlockShift = 16;
  static constexpr std::size_t kLargestBlock = std::size_t{1} << kLargestBlockShift;
  // Blocks after the first grow anyway, so a larger first block would buy nothing.
  static constexpr std::size_t kLargestFirstBlock = kLargestBlock;

  // The first block has room for `firstBlockSize` nodes, rounded up to a power of two and held
  // to kLargestFirstBlock.
  explicit NodeBlocks(std::size_t firstBlockSize)
      : shift_(static_cast<unsigned>(std::bit_width(std::bit_ceil(std::clamp<std::size_t>(
                                         firstBlockSize, 1, kLargestFirstBlock))) -
                                     1)),
        doublingBlocks_(kLargestBlockShift - shift_),
        doublingNodes_(((std::size_t{1} << doublingBlocks_) - 1) << shift_) {}

  NodeId push(Node node) {
    NodeId id = size_;
    if (id > std::numeric_limits<NodeLink>::max()) throw std::bad_alloc();
    Position position = locate(id);
    if (position.block == blocks_.size()) {
      blocks_.emplace_back().reserve(
          std::size_t{1} << (shift_ + std::min<std::size_t>(position.block, doublingBlocks_)));
    }
    blocks_[position.block].push_back(std::move(node));
    ++size_;
    return id;
  }

  const Node& operator[](NodeId id) const {
    Position position = locate(id);
    return blocks_[position.block][position.offset];
  }
  Node& operator[](NodeId id) {
    Position position = locate(id);
    return blocks_[position.block][position.offset];
  }

  std::size_t size() const { return size_; }

 private:
  struct Position {
    std::size_t block;
    std::size_t offset;
  };

  // Doubling block k starts at node (2^k - 1) << shift_; the largest blocks follow them.
  Position locate(NodeId id) const {
    if (id >= doublingNodes_) {
      std::size_t past = id - doublingNodes_;
      return {doublingBlocks_ + (past >> kLargestBlockShift), past & (kLargestBlock - 1)};
    }
    std::size_t block = std::bit_width((id >> shift_) + 1) - 1;
    return {block, id - (((std::size_t{1} << block) - 1) << shift_)};
  }

  unsigned shift_;
  std::size_t doublingBlocks_;  // the blocks smaller than kLargestBlock
  std::size_t doublingNodes_;   // the nodes they hold
  std::vector<std::vector<Node>> blocks_;
  std::size_t size_ = 0;
};

}  // namespace parvane
