#pragma once

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "test_document.h"

namespace parvane::testing {

// One table row: a whole document, a selector, and the ids of the elements it matches, as
// matchingIds writes them.
struct MatchCase {
  std::string_view markup;
  std::string_view selector;
  std::string_view expected;
};

inline void expectMatches(const std::vector<MatchCase>& cases) {
  for (const MatchCase& c : cases) {
    Document document = parse(c.markup);
    EXPECT_EQ(matchingIds(document, c.selector), c.expected)
        << "markup: " << c.markup << "\nselector: " << c.selector;
  }
}

}  // namespace parvane::testing
