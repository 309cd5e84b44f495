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
// so adding a node never copies the nodes before it. Block k holds firstBlockSize << k nodes,
// which keeps the number of blocks logarithmic and finds a node's block by one bit count.
class NodeBlocks {
 public:
  // Blocks after the first grow anyway, so a larger first block would buy nothing.
  static constexpr std::size_t kLargestFirstBlock = std::size_t{1} << 16;

  // The first block has room for `firstBlockSize` nodes, rounded up to a power of two and held
  // to kLargestFirstBlock.
  explicit NodeBlocks(std::size_t firstBlockSize)
      : shift_(static_cast<unsigned>(std::bit_width(std::bit_ceil(std::clamp<std::size_t>(
                                         firstBlockSize, 1, kLargestFirstBlock))) -
                                     1)) {}

  NodeId push(Node node) {
    NodeId id = size_;
    if (id > std::numeric_limits<NodeLink>::max()) throw std::bad_alloc();
    Position position = locate(id);
    if (position.block == blocks_.size()) {
      blocks_.emplace_back().reserve(std::size_t{1} << (shift_ + position.block));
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

  // Block k starts at node (2^k - 1) << shift_.
  Position locate(NodeId id) const {
    std::size_t block = std::bit_width((id >> shift_) + 1) - 1;
    return {block, id - (((std::size_t{1} << block) - 1) << shift_)};
  }

  unsigned shift_;
  std::vector<std::vector<Node>> blocks_;
  std::size_t size_ = 0;
};

}  // namespace parvane
