// The cache's recency and eviction rules, and its lock's poisoning.

#include "inline/loading/loaded_stylesheet_cache.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace parvane {
namespace {

// The keys present, most recently used first (the order is read without changing it).
std::vector<std::string> keysOf(LruMap<std::string>& map) {
  // The keys are copied into strings, so the list stays valid when the map changes afterwards.
  std::vector<std::string> keys;
  map.forEachKey([&](std::string_view key) { keys.emplace_back(key); });
  return keys;
}

TEST(LoadedStylesheetCache, CapacityOneKeepsOnlyTheLastStore) {
  LoadedStylesheetCache cache(1);
  auto entries = cache.lock();
  entries.store("a.css", "A");
  entries.store("b.css", "B");
  EXPECT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries.lookup("a.css"), nullptr);
  // ASSERT ends the test on null, before the next line dereferences the pointer.
  ASSERT_NE(entries.lookup("b.css"), nullptr);
  EXPECT_EQ(*entries.lookup("b.css"), "B");
}

TEST(LoadedStylesheetCache, LookupMakesAnEntryTheMostRecent) {
  LoadedStylesheetCache cache(2);
  auto entries = cache.lock();
  entries.store("a.css", "A");
  entries.store("b.css", "B");
  // After the two stores the order is b, a. This lookup makes it a, b, so storing c.css evicts
  // b.css. The checks that follow use peek, which leaves the order alone.
  ASSERT_NE(entries.lookup("a.css"), nullptr);
  entries.store("c.css", "C");
  EXPECT_EQ(entries.peek("b.css"), nullptr) << "b.css was the least recently used";
  EXPECT_NE(entries.peek("a.css"), nullptr);
  EXPECT_NE(entries.peek("c.css"), nullptr);
}

TEST(LoadedStylesheetCache, AMissChangesNothing) {
  LoadedStylesheetCache cache(2);
  auto entries = cache.lock();
  EXPECT_EQ(entries.lookup("a.css"), nullptr) << "empty cache";
  entries.store("a.css", "A");
  entries.store("b.css", "B");
  EXPECT_EQ(entries.lookup("./a.css"), nullptr) << "keys are exact byte strings";
  EXPECT_EQ(entries.lookup("A.css"), nullptr);
  // The misses neither added an entry nor moved one: the order is still b, a, so a.css is evicted.
  entries.store("c.css", "C");
  EXPECT_EQ(entries.peek("a.css"), nullptr);
  EXPECT_NE(entries.peek("b.css"), nullptr);
}

TEST(LoadedStylesheetCache, StoringAPresentKeyReplacesWithoutEvicting) {
  LoadedStylesheetCache cache(2);
  auto entries = cache.lock();
  entries.store("a.css", "A");
  entries.store("b.css", "B");
  // The cache is full here, but the key is present, so its text is replaced and nothing has to
  // leave.
  entries.store("a.css", "A2");
  EXPECT_EQ(entries.size(), 2u);
  // A lookup of b.css would make it the most recent and change which entry the next store evicts,
  // hence peek.
  ASSERT_NE(entries.peek("b.css"), nullptr);
  EXPECT_EQ(*entries.peek("a.css"), "A2");
  // The replaced entry became the most recent, so b.css goes first.
  entries.store("c.css", "C");
  EXPECT_EQ(entries.peek("b.css"), nullptr);
  EXPECT_EQ(*entries.peek("a.css"), "A2");
}

TEST(LoadedStylesheetCache, HugeCapacityIsALimitNotAnAllocation) {
  LoadedStylesheetCache cache(std::numeric_limits<std::uint32_t>::max());
  EXPECT_EQ(cache.capacity(), std::numeric_limits<std::uint32_t>::max());
  auto entries = cache.lock();
  // Ten thousand entries stay far below the capacity, so none is evicted and the size equals the
  // number of stores.
  for (int i = 0; i < 10000; ++i) entries.store(std::to_string(i), "x");
  EXPECT_EQ(entries.size(), 10000u);
}

TEST(LruMap, KeepsRecencyOrder) {
  LruMap<std::string> map(3);
  map.put("a", "1");
  map.put("b", "2");
  map.put("c", "3");
  EXPECT_EQ(keysOf(map), (std::vector<std::string>{"c", "b", "a"}));
  // get counts as a use: c, b, a becomes a, c, b.
  map.get("a");
  EXPECT_EQ(keysOf(map), (std::vector<std::string>{"a", "c", "b"}));
  map.peek("b");
  EXPECT_EQ(keysOf(map), (std::vector<std::string>{"a", "c", "b"}));
  // The map is full with a, c, b, so the last key, b, makes room for d.
  map.put("d", "4");
  EXPECT_EQ(keysOf(map), (std::vector<std::string>{"d", "a", "c"}));
  // Putting a present key moves it to the front: d, a, c becomes c, d, a, still with three keys.
  map.put("c", "5");
  EXPECT_EQ(keysOf(map), (std::vector<std::string>{"c", "d", "a"}));
  EXPECT_EQ(*map.peek("c"), "5");
}

TEST(CacheLock, FailingWhileHoldingPoisonsIt) {
  LoadedStylesheetCache cache(2);
  cache.lock().store("a.css", "A");
  // entries is still alive when bad_alloc is thrown, so unwinding destroys it and the lock is
  // released by a failure.
  EXPECT_THROW(
      {
        auto entries = cache.lock();
        throw std::bad_alloc();
      },
      std::bad_alloc);
  // Caught by hand because the message is compared as well, which EXPECT_THROW can't do.
  try {
    cache.lock();
    FAIL() << "the lock should be poisoned";
  } catch (const CachePoisonedError& error) {
    EXPECT_STREQ(error.what(), "Cache lock is poisoned");
  }
  EXPECT_THROW(cache.lock(), CachePoisonedError) << "it stays poisoned";
}

TEST(CacheLock, ReleasingNormallyDuringUnwindingDoesNotPoison) {
  // A holder that takes and releases the lock inside a destructor run by an unrelated exception
  // did not fail while holding it.
  struct LocksOnDestruction {
    LoadedStylesheetCache* cache;
    // An exception is in flight both when this lock is taken and when it is released. Poisoning
    // whenever any exception is active at release would therefore be wrong; only one that began
    // while the lock was held counts.
    ~LocksOnDestruction() { cache->lock().store("a.css", "A"); }
  };
  LoadedStylesheetCache cache(2);
  try {
    LocksOnDestruction locker{&cache};
    throw std::runtime_error("unrelated");
  } catch (const std::runtime_error&) {
  }
  // lock() would throw CachePoisonedError if the destructor had poisoned the cache.
  EXPECT_NE(cache.lock().peek("a.css"), nullptr);
}

TEST(CacheLock, SerializesConcurrentUse) {
  LoadedStylesheetCache cache(8);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&cache, t] {
      for (int i = 0; i < 500; ++i) {
        // Four threads share twenty keys, "0" to "19", over eight places, so entries are evicted
        // all the time. Thread 1 starts at key "7" and reaches "0" at i = 13.
        std::string key = std::to_string((t * 7 + i) % 20);
        // The lock is held for the lookup and the store together, so no other thread can store the
        // key in between. It is released at the end of each round.
        auto entries = cache.lock();
        if (entries.lookup(key) == nullptr) entries.store(key, key);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  // Eight rounds in a row of one thread use eight different keys, so the cache fills up, and later
  // evictions only make room for a new entry.
  EXPECT_EQ(cache.lock().size(), 8u);
}

}  // namespace
}  // namespace parvane
