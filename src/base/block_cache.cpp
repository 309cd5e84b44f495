#include "base/block_cache.h"

#include <algorithm>
#include <array>
#include <new>

namespace parvane {

namespace {

// Enough for the blocks of a document of a few MiB; a lookup scans them all, which is cheap next
// to the work a block stands for.
constexpr std::size_t kMaxCachedBlocks = 64;

struct CachedEntry {
  void* data;
  std::size_t bytes;
};

// Oldest first: when a block does not fit, the oldest make room for it, so that the cache follows
// the sizes of the latest calls.
class FreeBlocks {
 public:
  FreeBlocks() = default;
  FreeBlocks(const FreeBlocks&) = delete;
  FreeBlocks& operator=(const FreeBlocks&) = delete;
  ~FreeBlocks();

  void* take(std::size_t bytes) {
    for (std::size_t index = count_; index-- > 0;) {
      if (entries_[index].bytes != bytes) continue;
      void* data = entries_[index].data;
      std::copy(entries_.begin() + index + 1, entries_.begin() + count_, entries_.begin() + index);
      --count_;
      held_ -= bytes;
      return data;
    }
    return nullptr;
  }

  std::size_t held() const { return held_; }

  void releaseAll() {
    for (std::size_t index = 0; index < count_; ++index) ::operator delete(entries_[index].data);
    count_ = 0;
    held_ = 0;
  }

  void keep(void* data, std::size_t bytes) {
    if (bytes > kBlockCacheBytes) {
      ::operator delete(data);
      return;
    }
    std::size_t dropped = 0;
    while (count_ - dropped == kMaxCachedBlocks || held_ + bytes > kBlockCacheBytes) {
      held_ -= entries_[dropped].bytes;
      ::operator delete(entries_[dropped].data);
      ++dropped;
    }
    std::copy(entries_.begin() + dropped, entries_.begin() + count_, entries_.begin());
    count_ -= dropped;
    entries_[count_++] = {data, bytes};
    held_ += bytes;
  }

 private:
  std::array<CachedEntry, kMaxCachedBlocks> entries_;
  std::size_t count_ = 0;
  std::size_t held_ = 0;
};

// Set once the thread's cache is gone, for blocks given back by objects destroyed after it as the
// thread ends: those go straight to the system.
thread_local constinit bool cacheReleased = false;
thread_local FreeBlocks freeBlocks;

FreeBlocks::~FreeBlocks() {
  releaseAll();
  cacheReleased = true;
}

}  // namespace

void* takeBlock(std::size_t bytes) {
  if (!cacheReleased) {
    if (void* data = freeBlocks.take(bytes)) return data;
  }
  return ::operator new(bytes);
}

void giveBackBlock(void* block, std::size_t bytes) noexcept {
  if (cacheReleased) {
    ::operator delete(block);
    return;
  }
  freeBlocks.keep(block, bytes);
}

std::size_t cachedBlockBytes() {
  return cacheReleased ? 0 : freeBlocks.held();
}

void releaseCachedBlocks() {
  if (!cacheReleased) freeBlocks.releaseAll();
}

}  // namespace parvane
