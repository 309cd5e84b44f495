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
        StyleItem* found = actual.find(name);
        auto expectedFound = std::ranges::find(expected, name, &StyleItem::name);
        ASSERT_EQ(found != nullptr, expectedFound != expected.end()) << name;
        if (found) {
          EXPECT_EQ(found->sourceOrder, expectedFound->sourceOrder);
          if (random() % 2 == 0) *found = *expectedFound = item;
        } else {
          actual.add(item);
          expected.push_back(item);
        }
      }
      expectSameItems(actual.items(), expected);
    }

    std::vector<std::vector<StyleItem>> expectedAll = reference.everyElement();
    std::size_t visited = 0;
    styles.forEachElement([&](std::span<const StyleItem> items) {
      ASSERT_LT(visited, expectedAll.size());
      expectSameItems(items, expectedAll[visited++]);
    });
    EXPECT_EQ(visited, expectedAll.size());
  }
}

}  // namespace
}  // namespace parvane
