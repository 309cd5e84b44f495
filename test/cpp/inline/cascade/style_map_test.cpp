#include "inline/cascade/style_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace parvane {
namespace {

// The behaviour StyleMap must keep, written the plain way: a vector of items per element, found
// by a scan, and the elements in the order they were first matched.
class ReferenceStyles {
 public:
  std::vector<StyleItem>& entryFor(NodeId element) {
    auto [place, added] = styles_.try_emplace(element);
    if (added) firstMatched_.push_back(element);
    return place->second;
  }

  std::optional<std::vector<StyleItem>> take(NodeId element) {
    auto found = styles_.find(element);
    if (found == styles_.end()) return std::nullopt;
    std::vector<StyleItem> items = std::move(found->second);
    styles_.erase(found);
    taken_.push_back(element);
    return items;
  }

  // Per element first matched, its items; none once taken.
  std::vector<std::vector<StyleItem>> everyElement() const {
    std::vector<std::vector<StyleItem>> all;
    std::map<NodeId, std::size_t> matchesSeen;
    for (NodeId element : firstMatched_) {
      // An element taken and then matched again appears once per time it was first matched.
      std::size_t seen = matchesSeen[element]++;
      std::size_t timesTaken = std::ranges::count(taken_, element);
      bool live = seen == timesTaken && styles_.contains(element);
      all.push_back(live ? styles_.at(element) : std::vector<StyleItem>());
    }
    return all;
  }

 private:
  std::map<NodeId, std::vector<StyleItem>> styles_;
  std::vector<NodeId> firstMatched_;
  std::vector<NodeId> taken_;
};

void expectSameItems(std::span<const StyleItem> actual, const std::vector<StyleItem>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) {
    EXPECT_EQ(actual[i].declaration, expected[i].declaration) << i;
    EXPECT_EQ(actual[i].sourceOrder, expected[i].sourceOrder) << i;
  }
}

// Every element of the map, in the order visited, holds what the reference's does.
void expectSameElements(const StyleMap& styles, const ReferenceStyles& reference) {
  std::vector<std::vector<StyleItem>> expectedAll = reference.everyElement();
  std::size_t visited = 0;
  styles.forEachElement([&](std::span<const StyleItem> items) {
    ASSERT_LT(visited, expectedAll.size());
    expectSameItems(items, expectedAll[visited++]);
  });
  EXPECT_EQ(visited, expectedAll.size());
}

// Random sequences of what the cascade and the emission do: rule segments filed under
// elements (finding each name, replacing or adding it), and elements taken and reordered. The
// names are many enough that some elements build a name index and runs move as they grow.
TEST(StyleMap, BehavesAsAMapOfVectors) {
  std::vector<std::string> names;
  for (int i = 0; i < 80; ++i) names.push_back("p" + std::to_string(i));
  // Three declarations per name, with values "a", "b" and "c".
  std::vector<css::Declaration> declarations;
  for (const std::string& name : names) {
    for (std::string_view value : {"a", "b", "c"}) {
      declarations.push_back({css::TokenText(std::string_view(name)), value});
    }
  }
  const css::Declaration rewritten{css::TokenText(std::string_view("taken")), "taken"};

  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    const std::size_t nodeCount = 30;
    // Some elements lie past the node count, which the map must grow to hold.
    std::uniform_int_distribution<NodeId> anyElement(0, nodeCount + 5);
    std::uniform_int_distribution<std::size_t> segmentLength(0, seed % 4 == 0 ? 40 : 6);
    std::uniform_int_distribution<std::size_t> anyName(0, seed % 2 == 0 ? 79 : 9);
    StyleMap styles(nodeCount, 4);
    ReferenceStyles reference;
    std::uint32_t sourceOrder = 0;

    for (int step = 0; step < 400; ++step) {
      NodeId element = anyElement(random);
      if (random() % 8 == 0) {
        std::optional<std::span<StyleItem>> taken = styles.take(element);
        std::optional<std::vector<StyleItem>> expected = reference.take(element);
        ASSERT_EQ(taken.has_value(), expected.has_value());
        EXPECT_FALSE(styles.contains(element));
        if (!taken) continue;
        expectSameItems(*taken, *expected);
        // The emission sorts and rewrites what it takes; no other element may see it.
        std::ranges::reverse(*taken);
        for (StyleItem& item : *taken) item.declaration = &rewritten;
        continue;
      }
      std::size_t length = segmentLength(random);
      ElementStyles actual = styles.entryFor(element, length);
      std::vector<StyleItem>& expected = reference.entryFor(element);
      EXPECT_TRUE(styles.contains(element));
      for (std::size_t i = 0; i < length; ++i) {
        StyleItem item{&declarations[anyName(random) * 3 + random() % 3], 0, sourceOrder++};
        std::string_view name = item.name();
        // Found and added in two steps or in one.
        const bool inOne = random() % 2 == 0;
        StyleItem* found = inOne ? actual.findOrAdd(item) : actual.find(name);
        auto expectedFound = std::ranges::find(expected, name, &StyleItem::name);
        ASSERT_EQ(found != nullptr, expectedFound != expected.end()) << name;
        if (found) {
          EXPECT_EQ(found->sourceOrder, expectedFound->sourceOrder);
          if (random() % 2 == 0) *found = *expectedFound = item;
        } else {
          if (!inOne) actual.add(item);
          expected.push_back(item);
        }
      }
      expectSameItems(actual.items(), expected);
    }

    expectSameElements(styles, reference);
  }
}

// Enough elements whose room goes mostly unused for compact() to act: their items must survive
// the move in every element (grown, taken, untouched), the storage must shrink to about the items
// in use, and the map must keep working as before once compacted, for elements old and new.
TEST(StyleMap, CompactingKeepsEveryElementsItemsAndFreesTheUnusedRoom) {
  std::vector<std::string> names;
  for (int i = 0; i < 40; ++i) names.push_back("p" + std::to_string(i));
  std::vector<css::Declaration> declarations;
  for (const std::string& name : names) {
    declarations.push_back({css::TokenText(std::string_view(name)), "v"});
  }
  std::mt19937 random(7);
  const std::size_t nodeCount = 60'000;
  StyleMap styles(nodeCount, nodeCount);
  ReferenceStyles reference;
  std::uint32_t sourceOrder = 0;
  auto fileRule = [&](NodeId element, std::size_t length) {
    ElementStyles actual = styles.entryFor(element, length);
    std::vector<StyleItem>& expected = reference.entryFor(element);
    for (std::size_t i = 0; i < length; ++i) {
      StyleItem item{&declarations[random() % names.size()], 0, sourceOrder++};
      if (StyleItem* found = actual.find(item.name())) {
        *found = item;
        *std::ranges::find(expected, item.name(), &StyleItem::name) = item;
      } else {
        actual.add(item);
        expected.push_back(item);
      }
    }
  };

  // Most elements use one item of the five they get; every seventh grows, and moves, as later
  // rules reach it; a few are matched with no declaration or taken.
  for (NodeId element = 2; element < 40'000; ++element)
    fileRule(element, element % 50 == 0 ? 0 : 1);
  for (NodeId element = 2; element < 40'000; element += 7) fileRule(element, 9);
  for (NodeId element = 5; element < 40'000; element += 97) {
    ASSERT_EQ(styles.take(element).has_value(), reference.take(element).has_value());
  }
  std::size_t inUse = 0;
  styles.forEachElement([&](std::span<const StyleItem> items) { inUse += items.size(); });
  std::size_t before = styles.storageBytes();
  styles.compact();
  EXPECT_LT(styles.storageBytes(), before);
  // What is left past the items: the last block's free room and a block skipped by a run that
  // did not fit the room before it.
  EXPECT_LE(styles.storageBytes(), inUse * sizeof(StyleItem) + (std::size_t{1} << 19));
  expectSameElements(styles, reference);

  // Compacted runs have no room left, and runs taken before have none at all.
  for (NodeId element = 2; element < 40'000; element += 3) fileRule(element, 2);
  for (NodeId element = 40'000; element < nodeCount; element += 5) fileRule(element, 3);
  expectSameElements(styles, reference);
}

}  // namespace
}  // namespace parvane
