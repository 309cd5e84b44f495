/*
 * Replaces the global allocation functions with counting ones and uses the count to show that
 * matching with warm caches allocates nothing. Each selector runs twice over one document with the
 * same SelectionCaches: the first run may fill the caches, the second must report zero allocations
 * and as many matches as the first. Only the walk through the matches is measured, not parsing or
 * setting up the selection.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "match/selection.h"
#include "selectors/parser.h"
#include "test_document.h"

// Counts the allocations of this test executable so that a test can check a stretch of code
// allocates nothing.
namespace {
// Constant-initialized, so it is already valid for allocations made while other static objects are
// being constructed.
std::atomic<std::size_t> allocationCount{0};
}  // namespace

void* operator new(std::size_t size) {
  ++allocationCount;
  // malloc may return null for size 0, which would look like running out of memory, so at least
  // one byte is requested.
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
// Must stay paired with the malloc above. The default array forms forward to these functions, so
// they need no replacement.
void operator delete(void* memory) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}

namespace parvane::testing {
namespace {

std::size_t matchAll(const Document& document, selectors::SelectorList list,
                     SelectionCaches& caches, std::size_t& allocations) {
  // Comes before the first reading of the counter, so whatever building the selection allocates is
  // left out.
  Selection selection = select(document, std::move(list), caches);
  std::size_t before = allocationCount;
  std::size_t matches = 0;
  while (selection.next()) ++matches;
  allocations = allocationCount - before;
  return matches;
}

TEST(Matching, AllocatesNothingOnceTheCachesHoldTheirEntries) {
  Document document = parse(R"(<div id=a class="x y" lang=en><p class=x dir=auto>t</p><!--c-->
      <ul><li><li class=k><li><li class=k></ul><a href=x>l</a></div><svg><a href=y /></svg>)");
  const char* selectors[] = {
      "div p",
      "div > p.x",
      "p ~ ul li",
      "li + li",
      ".y .x",
      "[lang|=EN]",
      "[*|href]",
      "#a *",
      ":not(.x, li)",
      ":is(ul, div) a",
      ":where(p) ~ *",
      "li:nth-child(2n+1)",
      "li:last-of-type",
      ":only-child",
      ":empty",
      ":root > body",
      ":link",
      "li:nth-child(2 of .k)",
      "div:has(> ul > .k)",
      "li:lang(en)",
      ":dir(ltr)",
      ":defined",
      ":placeholder-shown",
  };
  SelectionCaches caches;
  for (const char* text : selectors) {
    std::size_t allocations = 0;
    std::size_t first =
        matchAll(document, selectors::parseSelectorList(text, document.atoms()).value(), caches,
                 allocations);
    // The list is parsed again because matchAll consumes the one it is given. This call also
    // overwrites the count from the first run.
    std::size_t second =
        matchAll(document, selectors::parseSelectorList(text, document.atoms()).value(), caches,
                 allocations);
    EXPECT_EQ(first, second) << text;
    EXPECT_EQ(allocations, 0u) << text;
  }
}

}  // namespace
}  // namespace parvane::testing
