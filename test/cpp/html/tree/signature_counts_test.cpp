// The formatting signature counts against std::unordered_map, through growth and collisions.

#include "html/tree/signature_counts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_map>

namespace parvane {
namespace {

TEST(SignatureCounts, CountsAsAnUnorderedMapDoes) {
  SignatureCounts counts;
  std::unordered_map<std::uint64_t, std::uint32_t> reference;
  std::mt19937_64 random(7);
  for (int step = 0; step < 20000; ++step) {
    // Few distinct values at first, so that counts climb; signatures that share their low bits,
    // so that probes collide.
    std::uint64_t signature = (random() % (step < 5000 ? 50 : 5000)) << 20;
    bool increment = random() % 3 != 0;
    std::uint32_t& mine = counts[signature];
    std::uint32_t& theirs = reference[signature];
    if (increment) {
      ++mine;
      ++theirs;
    } else if (theirs > 0) {
      --mine;
      --theirs;
    }
    ASSERT_EQ(mine, theirs) << "step " << step;
  }
  for (const auto& [signature, count] : reference) EXPECT_EQ(counts[signature], count);
}

}  // namespace
}  // namespace parvane
