#include "base/block_cache.h"

#include <algorithm>
#include <array>
#include <new>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#if (defined(__unix__) || defined(__APPLE__)) && !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#define PARVANE_MAPPED_BLOCKS 1
#endif

namespace parvane {

namespace {

#ifdef PARVANE_MAPPED_BLOCKS
// Blocks this large are mapped from the system rather than taken from the heap: the heap keeps a
// freed block's pages resident when it lies among others (glibc raises its own mapping threshold
// as large blocks are freed, so that such blocks soon come from the heap), while an unmapped
// block's pages are gone at once, which is what releasing a block is for.
constexpr std::size_t kMappedBlockBytes = std::size_t{256} << 10;
#endif

void* systemBlock(std::size_t bytes) {
#ifdef PARVANE_MAPPED_BLOCKS
  if (bytes >= kMappedBlockBytes) {
    void* data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED) throw std::bad_alloc();
    return data;
  }
#endif
  return ::operator new(bytes);
}

void freeSystemBlock(void* data, std::size_t bytes) noexcept {
#ifdef PARVANE_MAPPED_BLOCKS
  if (bytes >= kMappedBlockBytes) {
    munmap(data, bytes);
    return;
  }
#endif
  (void)bytes;
  ::operator delete(data);
}

// Enough for the blocks of a 10 MiB document (about 60 of 256 KiB to 2 MiB); a lookup scans them
// all, which is cheap next to the work a block stands for.
constexpr std::size_t kMaxCachedBlocks = 128;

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
    for (std::size_t index = 0; index < count_; ++index) {
      freeSystemBlock(entries_[index].data, entries_[index].bytes);
    }
    count_ = 0;
    held_ = 0;
  }

  void keep(void* data, std::size_t bytes) {
    if (bytes > kBlockCacheBytes) {
      freeSystemBlock(data, bytes);
      return;
    }
    std::size_t dropped = 0;
    while (count_ - dropped == kMaxCachedBlocks || held_ + bytes > kBlockCacheBytes) {
      held_ -= entries_[dropped].bytes;
      freeSystemBlock(entries_[dropped].data, entries_[dropped].bytes);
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
  return systemBlock(bytes);
}

void giveBackBlock(void* block, std::size_t bytes) noexcept {
  if (cacheReleased) {
    freeSystemBlock(block, bytes);
    return;
  }
  freeBlocks.keep(block, bytes);
}

void releaseBlock(void* block, std::size_t bytes) noexcept {
  freeSystemBlock(block, bytes);
}

std::size_t cachedBlockBytes() {
  return cacheReleased ? 0 : freeBlocks.held();
}

void releaseCachedBlocks() {
  if (!cacheReleased) freeBlocks.releaseAll();
}

void releaseFreeHeapPages() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

}  // namespace parvane
