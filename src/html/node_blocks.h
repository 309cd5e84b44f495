#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/block_cache.h"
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
  // A typical e-mail document's nodes, so that all of them are in the first block, which the
  // lookup finds fastest; blocks come from the thread's cache, so a small document pays nothing
  // for the room it leaves unused.
  static constexpr std::size_t kSmallestFirstBlock = 1024;

  // The first block has room for `firstBlockSize` nodes, rounded up to a power of two and held
  // between kSmallestFirstBlock and kLargestFirstBlock.
  explicit NodeBlocks(std::size_t firstBlockSize)
      : shift_(
            static_cast<unsigned>(std::bit_width(std::bit_ceil(std::clamp<std::size_t>(
                                      firstBlockSize, kSmallestFirstBlock, kLargestFirstBlock))) -
                                  1)),
        doublingBlocks_(kLargestBlockShift - shift_),
        doublingNodes_(((std::size_t{1} << doublingBlocks_) - 1) << shift_) {}

  NodeBlocks(NodeBlocks&& other) noexcept
      : shift_(other.shift_),
        doublingBlocks_(other.doublingBlocks_),
        doublingNodes_(other.doublingNodes_),
        blocks_(std::exchange(other.blocks_, {})),
        first_(std::exchange(other.first_, nullptr)),
        firstNodes_(std::exchange(other.firstNodes_, 0)),
        size_(std::exchange(other.size_, 0)) {}
  NodeBlocks& operator=(NodeBlocks&& other) noexcept {
    if (this == &other) return *this;
    destroyNodes();
    shift_ = other.shift_;
    doublingBlocks_ = other.doublingBlocks_;
    doublingNodes_ = other.doublingNodes_;
    blocks_ = std::exchange(other.blocks_, {});
    first_ = std::exchange(other.first_, nullptr);
    firstNodes_ = std::exchange(other.firstNodes_, 0);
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
    Position position = locate(id);
    if (position.block == blocks_.size()) {
      std::size_t nodes = std::size_t{1}
                          << (shift_ + std::min<std::size_t>(position.block, doublingBlocks_));
      blocks_.emplace_back(nodes * sizeof(Node));
      if (position.block == 0) {
        first_ = static_cast<Node*>(blocks_.front().data());
        firstNodes_ = nodes;
      }
    }
    std::construct_at(&at(position), payload);
    ++size_;
    return id;
  }

  // Most nodes of a small document are in the first block, which is found without working out
  // a position: a walk that chases links from node to node waits on each lookup.
  const Node& operator[](NodeId id) const {
    if (id < firstNodes_) [[likely]]
      return first_[id];
    return at(locate(id));
  }
  Node& operator[](NodeId id) {
    if (id < firstNodes_) [[likely]]
      return first_[id];
    return at(locate(id));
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

  // Blocks are raw storage from the thread's block cache, whose nodes are constructed as they are
  // pushed.
  static_assert(alignof(Node) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
  Node& at(Position position) const {
    return static_cast<Node*>(blocks_[position.block].data())[position.offset];
  }

  // Nodes own nothing (their texts and records live in the document), so giving the blocks back
  // ends them.
  static_assert(std::is_trivially_destructible_v<Node>);
  void destroyNodes() {
    size_ = 0;
    first_ = nullptr;
    firstNodes_ = 0;
    blocks_.clear();
  }

  unsigned shift_;
  std::size_t doublingBlocks_;  // the blocks smaller than kLargestBlock
  std::size_t doublingNodes_;   // the nodes they hold
  std::vector<CachedBlock> blocks_;
  Node* first_ = nullptr;
  std::size_t firstNodes_ = 0;
  std::size_t size_ = 0;
};

}  // namespace parvane
