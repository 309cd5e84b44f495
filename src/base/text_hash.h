#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>

namespace parvane {

// A hash of a long text such as a stylesheet, thirty-two bytes a step in four independent lanes:
// std::hash mixes one word at a time in a single chain of multiplications, which made hashing a
// cached stylesheet's text a visible part of a small document's call.
inline std::uint64_t textHash(std::string_view text) {
  constexpr std::uint64_t kMultiplier = 0xFF51AFD7ED558CCDull;
  auto mix = [](std::uint64_t hash, std::uint64_t word) {
    hash = (hash ^ word) * kMultiplier;
    return hash ^ (hash >> 29);
  };
  auto word = [&](std::size_t at) {
    std::uint64_t value;
    std::memcpy(&value, text.data() + at, sizeof value);
    return value;
  };
  std::uint64_t lanes[4] = {0x9E3779B97F4A7C15ull ^ text.size(), 0xBF58476D1CE4E5B9ull,
                            0x94D049BB133111EBull, 0x2545F4914F6CDD1Dull};
  std::size_t at = 0;
  for (; at + 32 <= text.size(); at += 32) {
    for (std::size_t lane = 0; lane < 4; ++lane)
      lanes[lane] = mix(lanes[lane], word(at + 8 * lane));
  }
  for (; at + 8 <= text.size(); at += 8) lanes[0] = mix(lanes[0], word(at));
  if (at < text.size()) {
    std::uint64_t tail = 0;
    std::memcpy(&tail, text.data() + at, text.size() - at);
    lanes[1] = mix(lanes[1], tail);
  }
  std::uint64_t hash = mix(mix(mix(lanes[0], lanes[1]), lanes[2]), lanes[3]);
  return mix(hash, hash >> 32);
}

// std::hash of a short text, for std::string and std::string_view alike: a map keyed by
// std::string with this hash and std::equal_to<> is searched with a view, without a copy.
struct TransparentTextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const {
    return std::hash<std::string_view>{}(text);
  }
};

}  // namespace parvane
