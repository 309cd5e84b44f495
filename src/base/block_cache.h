#pragma once

#include <cstddef>
#include <utility>

namespace parvane {

// Each thread keeps the large blocks its calls' arenas free, up to kBlockCacheBytes in all, for
// its next call to take again: a block given back to the system is faulted in and zeroed by the
// kernel page by page when the next call asks for it, which costs more than filling it. Blocks
// are matched by exact size, since the arenas ask for the same few sizes each call. A block may
// be given back on another thread than the one it was taken on: it joins the cache of the thread
// that gives it back. A thread's cache is released when the thread ends. The cap holds the whole
// tree and styles of a 10 MiB document (22 to 32 MiB of blocks), so that calls in a loop on
// documents that large fault in nothing for them: at about 1.25 microseconds a page here, a
// quarter of such a parse went to faulting in the part that a smaller cap gave back.
inline constexpr std::size_t kBlockCacheBytes = std::size_t{64} << 20;

// At least `bytes` bytes aligned for any ordinary type; throws std::bad_alloc as operator new.
void* takeBlock(std::size_t bytes);
// Ends the use of a block of `bytes` bytes from takeBlock: kept for the thread's next takeBlock of
// that size, or released when it would not fit the cache.
void giveBackBlock(void* block, std::size_t bytes) noexcept;
// The bytes the calling thread's cache holds.
std::size_t cachedBlockBytes();
// Gives the calling thread's cached blocks back to the system: after a call far larger than the
// usual ones, whose blocks would otherwise stay resident while nothing needs them.
void releaseCachedBlocks();
// Gives the heap's free pages back to the system (where the C library can): what a call far
// larger than the usual ones freed in the middle of the heap otherwise stays resident, to add to
// the peak of the next such call, whose pieces seldom fit the same holes.
void releaseFreeHeapPages();

// Ends the use of a block of `bytes` bytes from takeBlock by giving it to the system, not to the
// cache: for a block emptied while its call still runs, which would otherwise stay resident until
// the call's end.
void releaseBlock(void* block, std::size_t bytes) noexcept;

// A block of takeBlock, given back when dropped.
class CachedBlock {
 public:
  explicit CachedBlock(std::size_t bytes) : data_(takeBlock(bytes)), bytes_(bytes) {}
  CachedBlock(CachedBlock&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), bytes_(other.bytes_) {}
  CachedBlock& operator=(CachedBlock&& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(bytes_, other.bytes_);
    return *this;
  }
  ~CachedBlock() {
    if (data_ != nullptr) giveBackBlock(data_, bytes_);
  }

  void* data() const { return data_; }
  std::size_t size() const { return bytes_; }

  // See releaseBlock.
  void release() noexcept { releaseBlock(std::exchange(data_, nullptr), bytes_); }

 private:
  void* data_;
  std::size_t bytes_;
};

}  // namespace parvane
