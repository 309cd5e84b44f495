#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace parvane {

// What a hashed name is: the same text hashes apart as an id, a class name or a local name.
enum class NameKind : char { Id = 'i', Class = 'c', LocalName = 'n' };

// Every ASCII capital of the word lowered, the other bytes kept: a byte gets 0x20 added when it
// lies in 'A'..'Z', found by adding to its low seven bits with the top bit as the carry.
inline std::uint64_t loweredWord(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  std::uint64_t low = word & ~kHigh;
  std::uint64_t atLeastA = low + (0x80 - 'A') * kOnes;
  std::uint64_t pastZ = low + (0x80 - 'Z' - 1) * kOnes;
  std::uint64_t capitals = atLeastA & ~pastZ & ~word & kHigh;
  return word | (capitals >> 2);
}

// The last one to seven bytes of a name as a word padded with zeros, read in fixed-size loads:
// a copy of a variable length calls memcpy and stalls on reading back what it stored.
inline std::uint64_t tailWord(const char* bytes, std::size_t count) {
  std::uint64_t word = 0;
  unsigned shift = 0;
  if (count >= 4) {
    std::uint32_t four;
    std::memcpy(&four, bytes, 4);
    word = four;
    shift = 32;
    bytes += 4;
    count -= 4;
  }
  if (count >= 2) {
    std::uint16_t two;
    std::memcpy(&two, bytes, 2);
    word |= std::uint64_t{two} << shift;
    shift += 16;
    bytes += 2;
    count -= 2;
  }
  if (count == 1) word |= std::uint64_t{static_cast<unsigned char>(*bytes)} << shift;
  return word;
}

// A hash of the kind and the ASCII-lowercased name, eight bytes at a time with the last word
// padded with zeros. Names that differ only in case hash alike,
// so one hash of an element's name serves both the element index, whatever its case rule, and
// the ancestor filter, which files names lowercased.
inline std::uint64_t nameHash(NameKind kind, std::string_view text) {
  std::uint64_t hash = (0x9E3779B97F4A7C15ull ^ text.size()) + static_cast<std::uint64_t>(kind);
  auto mix = [&hash](std::uint64_t word) {
    hash = (hash ^ loweredWord(word)) * 0xBF58476D1CE4E5B9ull;
    hash ^= hash >> 31;
  };
  std::size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + at, 8);
    mix(word);
  }
  if (at < text.size()) mix(tailWord(text.data() + at, text.size() - at));
  hash *= 0x94D049BB133111EBull;
  return hash ^ (hash >> 29);
}

}  // namespace parvane
