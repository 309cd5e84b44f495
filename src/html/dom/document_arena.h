#pragma once

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/block_cache.h"

namespace parvane {

// The storage of a document's texts and attribute lists: bump allocation in chunks that never
// move or shrink while the document lives, so a node may hold plain views into them. Chunks grow
// geometrically up to kLargestChunk, which keeps their number small for a large document while
// an unused tail wastes little; a request larger than a chunk gets a chunk of its own.
class DocumentArena {
 public:
  static constexpr std::size_t kFirstChunk = std::size_t{4} << 10;
  static constexpr std::size_t kLargestChunk = std::size_t{1} << 20;

  DocumentArena() = default;
  DocumentArena(DocumentArena&&) = default;
  DocumentArena& operator=(DocumentArena&&) = default;

  std::string_view copy(std::string_view text) {
    if (text.empty()) return {};
    char* out = allocate(text.size(), 1);
    std::memcpy(out, text.data(), text.size());
    return {out, text.size()};
  }

  // An array of `count` trivially destructible values: the arena never runs destructors.
  template <class T>
  std::span<T> allocateArray(std::size_t count) {
    static_assert(std::is_trivially_destructible_v<T>);
    if (count == 0) return {};
    void* raw = allocate(count * sizeof(T), alignof(T));
    return {static_cast<T*>(raw), count};
  }

  // Grows the latest allocation, which ends at `end`, by `bytes` in place when its chunk has the
  // room; false leaves everything as it was.
  bool extendLatest(const char* end, std::size_t bytes) {
    if (end != next_ || bytes > static_cast<std::size_t>(limit_ - next_)) return false;
    next_ += bytes;
    return true;
  }

  // Uninitialised bytes for the caller to fill.
  char* allocateBytes(std::size_t bytes) { return allocate(bytes, 1); }

 private:
  char* allocate(std::size_t bytes, std::size_t alignment) {
    assert(std::has_single_bit(alignment) && "alignments are powers of two");
    char* out = alignUp(next_, alignment);
    if (next_ != nullptr && bytes <= static_cast<std::size_t>(limit_ - out)) {
      next_ = out + bytes;
      return out;
    }
    std::size_t size = std::min(nextChunkSize_, kLargestChunk);
    if (bytes + alignment > size) {
      // Kept out of the bump chunk, so that the room left in the current chunk stays usable.
      // Rounded up to whole pages, so that a later call's request of about that size reuses it.
      return alignUp(newChunk(roundUpToPage(bytes + alignment)), alignment);
    }
    nextChunkSize_ = size * 2;
    char* chunk = newChunk(size);
    limit_ = chunk + size;
    out = alignUp(chunk, alignment);
    next_ = out + bytes;
    return out;
  }

  char* newChunk(std::size_t size) { return static_cast<char*>(chunks_.emplace_back(size).data()); }

  static std::size_t roundUpToPage(std::size_t bytes) {
    constexpr std::size_t kPage = std::size_t{4} << 10;
    return (bytes + kPage - 1) / kPage * kPage;
  }

  // Alignments are powers of two, so a mask rounds up where a remainder would take a division.
  static char* alignUp(char* pointer, std::size_t alignment) {
    std::uintptr_t address = reinterpret_cast<std::uintptr_t>(pointer);
    return pointer + ((alignment - (address & (alignment - 1))) & (alignment - 1));
  }

  std::vector<CachedBlock> chunks_;
  char* next_ = nullptr;
  char* limit_ = nullptr;
  std::size_t nextChunkSize_ = kFirstChunk;
};

}  // namespace parvane
