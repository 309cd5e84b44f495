/*
 * Exercises a per-thread cache of freed memory blocks through its take and give-back calls, using
 * the cached byte count to see what it holds. Most tests run on a new thread so that blocks left
 * by other tests cannot affect the counts. Every block is given back with the size it was taken
 * with, as the cache finds blocks by size. The cases cover reuse, the byte cap, small blocks,
 * explicit release, threads and the owning CachedBlock type.
 */
#include "base/block_cache.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <thread>
#include <vector>

namespace parvane {
namespace {

constexpr std::size_t kSize = 123'456;
// Only 16 bytes more than kSize, so the cache has to tell close sizes apart.
constexpr std::size_t kOtherSize = 123'472;

// Runs `body` on a thread of its own, which starts with an empty cache and releases it at its end.
template <class Body>
void onFreshThread(Body body) {
  std::thread(body).join();
}

TEST(BlockCache, GivesBackAFreedBlockOfTheSameSizeOnly) {
  onFreshThread([] {
    void* block = takeBlock(kSize);
    std::size_t before = cachedBlockBytes();
    giveBackBlock(block, kSize);
    EXPECT_EQ(cachedBlockBytes(), before + kSize);

    void* other = takeBlock(kOtherSize);
    EXPECT_NE(other, block);
    // The count still includes the first block, which shows that the request for another size did
    // not consume it.
    EXPECT_EQ(cachedBlockBytes(), before + kSize);

    EXPECT_EQ(takeBlock(kSize), block);
    EXPECT_EQ(cachedBlockBytes(), before);
    giveBackBlock(block, kSize);
    giveBackBlock(other, kOtherSize);
  });
}

TEST(BlockCache, ReleasesABlockLargerThanTheCache) {
  onFreshThread([] {
    std::size_t before = cachedBlockBytes();
    // One byte over the whole cap, so the block cannot be kept even in an empty cache.
    giveBackBlock(takeBlock(kBlockCacheBytes + 1), kBlockCacheBytes + 1);
    EXPECT_EQ(cachedBlockBytes(), before);
  });
}

TEST(BlockCache, DropsTheOldestBlocksToStayUnderItsCap) {
  onFreshThread([] {
    // Each a quarter of the cap and a different size, so that a take finds only its own block.
    constexpr std::size_t kQuarter = kBlockCacheBytes / 4;
    std::vector<void*> blocks;
    for (std::size_t index = 0; index < 6; ++index) blocks.push_back(takeBlock(kQuarter - index));
    // Blocks 0 to 3 fit together. Giving back block 4 pushes out block 0, and block 5 pushes out
    // block 1, leaving four quarters less 14 bytes.
    for (std::size_t index = 0; index < 6; ++index) giveBackBlock(blocks[index], kQuarter - index);
    EXPECT_LE(cachedBlockBytes(), kBlockCacheBytes);

    // The newest four are kept; the two oldest went back to the system.
    for (std::size_t index = 2; index < 6; ++index) {
      EXPECT_EQ(takeBlock(kQuarter - index), blocks[index]) << index;
    }
    std::size_t kept = cachedBlockBytes();
    void* oldest = takeBlock(kQuarter);
    // The unchanged count shows that the block did not come from the cache. Comparing addresses
    // would prove nothing, as the system may hand out the same one again.
    EXPECT_EQ(cachedBlockBytes(), kept);
    giveBackBlock(oldest, kQuarter);
    for (std::size_t index = 2; index < 6; ++index) giveBackBlock(blocks[index], kQuarter - index);
  });
}

TEST(BlockCache, KeepsABoundedNumberOfSmallBlocks) {
  onFreshThread([] {
    constexpr std::size_t kSmall = 48;
    std::vector<void*> blocks;
    for (int index = 0; index < 1000; ++index) blocks.push_back(takeBlock(kSmall));
    for (void* block : blocks) giveBackBlock(block, kSmall);
    // Keeping every block would hold 48,000 bytes, so a lower count means some were let go.
    EXPECT_LT(cachedBlockBytes(), 1000 * kSmall);
  });
}

TEST(BlockCache, ReleasingEmptiesTheCacheAndLaterBlocksAreKeptAgain) {
  onFreshThread([] {
    giveBackBlock(takeBlock(kSize), kSize);
    giveBackBlock(takeBlock(kOtherSize), kOtherSize);
    releaseCachedBlocks();
    EXPECT_EQ(cachedBlockBytes(), 0u);

    void* block = takeBlock(kSize);
    giveBackBlock(block, kSize);
    EXPECT_EQ(cachedBlockBytes(), kSize);
    EXPECT_EQ(takeBlock(kSize), block);
    giveBackBlock(block, kSize);
  });
}

TEST(BlockCache, ABlockFreedOnAnotherThreadJoinsThatThreadsCache) {
  void* block = takeBlock(kSize);
  // Measured after the take, which may itself have used a cached block. The count must be the same
  // at the end, since the block is given back elsewhere.
  std::size_t here = cachedBlockBytes();
  std::size_t thereBefore = 0;
  std::size_t thereAfter = 0;
  bool reused = false;
  // The thread only records its results; they are checked after the join, when reading them is
  // free of races.
  std::thread([&] {
    thereBefore = cachedBlockBytes();
    giveBackBlock(block, kSize);
    thereAfter = cachedBlockBytes();
    void* again = takeBlock(kSize);
    reused = again == block;
    // Left in the thread's cache, which the thread's end releases.
    giveBackBlock(again, kSize);
  }).join();
  EXPECT_EQ(thereBefore, 0u);
  EXPECT_EQ(thereAfter, kSize);
  EXPECT_TRUE(reused);
  EXPECT_EQ(cachedBlockBytes(), here);
}

TEST(BlockCache, CachedBlockGivesItsBlockBackWhenDropped) {
  onFreshThread([] {
    std::size_t before = cachedBlockBytes();
    void* data = nullptr;
    {
      std::vector<CachedBlock> blocks;
      blocks.emplace_back(kSize);
      blocks.emplace_back(kOtherSize);  // moves the first
      data = blocks.front().data();
      EXPECT_EQ(blocks.front().size(), kSize);
    }
    // Each block is counted once: the CachedBlock left behind by the move must not give back the
    // block it no longer owns.
    EXPECT_EQ(cachedBlockBytes(), before + kSize + kOtherSize);
    EXPECT_EQ(takeBlock(kSize), data);
    giveBackBlock(data, kSize);
  });
}

}  // namespace
}  // namespace parvane
