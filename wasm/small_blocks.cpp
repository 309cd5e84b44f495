// operator new and delete for the WebAssembly module: blocks up to 256 bytes come from free lists
// of sixteen size classes, carved from 64 KiB spans, and go back to them; larger ones are the C
// library's. Parsing selectors and building the document's small containers allocate and free
// many such blocks in a call, and Emscripten's dlmalloc, without the per-thread cache the native
// allocator has, spends several times the instructions on each.
//
// A span serves one class for the life of the module: a table over the 32-bit address space says
// which span is whose, so that delete needs no header. Spans are not given back: what the module
// keeps is at most the peak of its small blocks, as its memory never shrinks anyway. The module
// runs one call at a time on one thread.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

constexpr std::size_t kGranule = 16;  // the alignment of every block, as malloc's
constexpr std::size_t kLargestSmall = 256;
constexpr std::size_t kClassCount = kLargestSmall / kGranule;
constexpr unsigned kSpanShift = 16;
constexpr std::size_t kSpanSize = std::size_t{1} << kSpanShift;

struct FreeBlock {
  FreeBlock* next;
};

struct SizeClass {
  FreeBlock* free = nullptr;
  // The current span's part that no block has come from yet.
  char* unused = nullptr;
  std::size_t unusedSize = 0;
};

constinit SizeClass classes[kClassCount];
// For each span of the address space: 1 + the class it serves, or 0 when it is not a span.
constinit std::uint8_t spanClasses[std::size_t{1} << (32 - kSpanShift)] = {};

std::size_t spanOf(const void* block) {
  return reinterpret_cast<std::uintptr_t>(block) >> kSpanShift;
}

void* allocateSmall(std::size_t index) {
  SizeClass& sizeClass = classes[index];
  if (FreeBlock* block = sizeClass.free) {
    sizeClass.free = block->next;
    return block;
  }
  const std::size_t size = (index + 1) * kGranule;
  if (sizeClass.unusedSize < size) {
    void* span = std::aligned_alloc(kSpanSize, kSpanSize);
    if (span == nullptr) return nullptr;
    spanClasses[spanOf(span)] = static_cast<std::uint8_t>(index + 1);
    sizeClass.unused = static_cast<char*>(span);
    sizeClass.unusedSize = kSpanSize;
  }
  void* block = sizeClass.unused;
  sizeClass.unused += size;
  sizeClass.unusedSize -= size;
  return block;
}

// Null when memory is exhausted, as the C++ library's own operator new returns in this build
// without exceptions.
void* allocate(std::size_t size) {
  if (size > kLargestSmall) return std::malloc(size);
  return allocateSmall(size == 0 ? 0 : (size - 1) / kGranule);
}

void release(void* block) {
  if (block == nullptr) return;
  const std::uint8_t owner = spanClasses[spanOf(block)];
  if (owner == 0) {
    std::free(block);
    return;
  }
  SizeClass& sizeClass = classes[owner - 1];
  auto* freed = static_cast<FreeBlock*>(block);
  freed->next = sizeClass.free;
  sizeClass.free = freed;
}

}  // namespace

// The two that every allocation site calls are kept out of line: inlined at each site of the
// core they would add 200 KB, a fifth, to the module for about 1 % of its time.
__attribute__((noinline)) void* operator new(std::size_t size) {
  return allocate(size);
}
void* operator new[](std::size_t size) {
  return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return allocate(size);
}
__attribute__((noinline)) void operator delete(void* block) noexcept {
  release(block);
}
void operator delete[](void* block) noexcept {
  release(block);
}
void operator delete(void* block, std::size_t) noexcept {
  release(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  release(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
  release(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
  release(block);
}
