// The C library's byte functions for the WebAssembly module, sixteen bytes a step. Emscripten's
// own copy a byte or a word at a time and scan a word at a time, and the inliner spends much of
// its time in them on short texts: names, values, the output's many small appends. Large copies
// and fills are one bulk-memory instruction, which the engine runs as its native memmove.
//
// This file is compiled apart from the link-time optimisation: the optimiser would otherwise
// see these definitions while it still emits calls to them. They are exported too, so that the
// tests can hold them against a reference at every size, alignment and overlap.
#include <wasm_simd128.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// From this size a copy or a fill is one memory.copy or memory.fill: below it the engine's call
// into its own memmove costs more than the vector loop.
constexpr std::size_t kBulkFrom = 512;

using Byte = unsigned char;

v128_t load(const Byte* at) {
  return wasm_v128_load(at);
}

void store(Byte* at, v128_t value) {
  wasm_v128_store(at, value);
}

template <class Word>
Word loadWord(const Byte* at) {
  Word value;
  __builtin_memcpy(&value, at, sizeof value);
  return value;
}

template <class Word>
void storeWord(Byte* at, Word value) {
  __builtin_memcpy(at, &value, sizeof value);
}

// Copies `size` bytes, from one to two Words, as a Word at the start and a Word ending at the end,
// both read before either is written.
template <class Word>
void copyEnds(Byte* to, const Byte* from, std::size_t size) {
  const auto head = loadWord<Word>(from);
  const auto tail = loadWord<Word>(from + size - sizeof(Word));
  storeWord(to, head);
  storeWord(to + size - sizeof(Word), tail);
}

// Copies at most 32 bytes, all of them read before any is written, so that the two ranges may
// overlap: two pieces of the largest size that fits, the second ending at the end.
void copyShort(Byte* to, const Byte* from, std::size_t size) {
  if (size >= 16) {
    const v128_t head = load(from);
    const v128_t tail = load(from + size - 16);
    store(to, head);
    store(to + size - 16, tail);
  } else if (size >= 8) {
    copyEnds<std::uint64_t>(to, from, size);
  } else if (size >= 4) {
    copyEnds<std::uint32_t>(to, from, size);
  } else if (size >= 2) {
    copyEnds<std::uint16_t>(to, from, size);
  } else if (size == 1) {
    *to = *from;
  }
}

// The index of the first byte of a 16-byte chunk whose lane is set in `mask`.
unsigned firstLane(std::uint32_t mask) {
  return static_cast<unsigned>(__builtin_ctz(mask));
}

}  // namespace

extern "C" {

__attribute__((export_name("memcpy"))) void* memcpy(void* __restrict destination,
                                                    const void* __restrict source,
                                                    std::size_t size) {
  auto* to = static_cast<Byte*>(destination);
  const auto* from = static_cast<const Byte*>(source);
  if (size <= 32) {
    copyShort(to, from, size);
  } else if (size >= kBulkFrom) {
    __builtin_memcpy(to, from, size);
  } else {
    const v128_t tail = load(from + size - 16);
    for (std::size_t at = 0; at + 16 < size; at += 16) store(to + at, load(from + at));
    store(to + size - 16, tail);
  }
  return destination;
}

__attribute__((export_name("memmove"))) void* memmove(void* destination, const void* source,
                                                      std::size_t size) {
  if (size <= 32) {
    copyShort(static_cast<Byte*>(destination), static_cast<const Byte*>(source), size);
  } else {
    __builtin_memmove(destination, source, size);
  }
  return destination;
}

__attribute__((export_name("memset"))) void* memset(void* destination, int value,
                                                    std::size_t size) {
  auto* to = static_cast<Byte*>(destination);
  const auto byte = static_cast<Byte>(value);
  if (size >= kBulkFrom) {
    __builtin_memset(to, byte, size);
  } else if (size >= 16) {
    const v128_t fill = wasm_i8x16_splat(static_cast<std::int8_t>(byte));
    for (std::size_t at = 0; at + 16 < size; at += 16) store(to + at, fill);
    store(to + size - 16, fill);
  } else {
    for (std::size_t at = 0; at < size; ++at) to[at] = byte;
  }
  return destination;
}

__attribute__((export_name("memchr"))) void* memchr(const void* text, int wanted,
                                                    std::size_t size) {
  const auto* at = static_cast<const Byte*>(text);
  const Byte* const end = at + size;
  const auto byte = static_cast<Byte>(wanted);
  const v128_t needle = wasm_i8x16_splat(static_cast<std::int8_t>(byte));
  for (; end - at >= 16; at += 16) {
    const std::uint32_t found = wasm_i8x16_bitmask(wasm_i8x16_eq(load(at), needle));
    if (found != 0) return const_cast<Byte*>(at + firstLane(found));
  }
  if (at == end) return nullptr;
  if (size >= 16) {
    // The last sixteen bytes, overlapping bytes already searched, which hold no match.
    const Byte* const last = end - 16;
    const std::uint32_t found = wasm_i8x16_bitmask(wasm_i8x16_eq(load(last), needle));
    return found != 0 ? const_cast<Byte*>(last + firstLane(found)) : nullptr;
  }
  for (; at < end; ++at) {
    if (*at == byte) return const_cast<Byte*>(at);
  }
  return nullptr;
}

__attribute__((export_name("memcmp"))) int memcmp(const void* left, const void* right,
                                                  std::size_t size) {
  const auto* a = static_cast<const Byte*>(left);
  const auto* b = static_cast<const Byte*>(right);
  std::size_t at = 0;
  for (; at + 16 <= size; at += 16) {
    const std::uint32_t differ = wasm_i8x16_bitmask(wasm_i8x16_ne(load(a + at), load(b + at)));
    if (differ != 0) {
      const std::size_t lane = at + firstLane(differ);
      return static_cast<int>(a[lane]) - static_cast<int>(b[lane]);
    }
  }
  for (; at < size; ++at) {
    if (a[at] != b[at]) return static_cast<int>(a[at]) - static_cast<int>(b[at]);
  }
  return 0;
}

}  // extern "C"
