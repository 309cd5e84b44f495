/*
 * Checks the longest-match lookup of character reference names against a plain scan of the whole
 * table. The scan serves as the reference for every name, its prefixes and extensions, and for
 * random splices, while a short list pins known results without it.
 */
#include "html/tokenizer/named_character_references.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace parvane {
namespace {

// The straightforward lookup: every name that starts the text, the longest kept.
const NamedCharacterReference* longestByScan(std::string_view text) {
  const NamedCharacterReference* best = nullptr;
  for (const NamedCharacterReference& entry : namedCharacterReferences()) {
    // Two different names of equal length cannot both start the same text, so with a table free of
    // duplicates there are no ties.
    if (text.starts_with(entry.name) && (best == nullptr || entry.name.size() > best->name.size()))
      best = &entry;
  }
  return best;
}

void expectSameAsScan(std::string_view text) {
  // Compares pointers, so both lookups must return the same table entry, or both null.
  EXPECT_EQ(longestNamedCharacterReference(text), longestByScan(text)) << "text: " << text;
}

TEST(NamedCharacterReferences, TableIsSortedAndUnique) {
  auto table = namedCharacterReferences();
  ASSERT_FALSE(table.empty());
  // Strict less-than between neighbours proves order and uniqueness together.
  for (std::size_t i = 1; i < table.size(); ++i) EXPECT_LT(table[i - 1].name, table[i].name);
}

TEST(NamedCharacterReferences, EveryNameItsPrefixesAndContinuationsMatchTheScan) {
  for (const NamedCharacterReference& entry : namedCharacterReferences()) {
    std::string name(entry.name);
    // Runs from the empty text up to and including the full name.
    for (std::size_t length = 0; length <= name.size(); ++length) {
      expectSameAsScan(std::string_view(name).substr(0, length));
    }
    for (std::string_view tail : {";", "x", "=", ";;", "a;", "\xc3\xa9", " ", "9"}) {
      expectSameAsScan(name + std::string(tail));
    }
  }
}

TEST(NamedCharacterReferences, KnownLookups) {
  struct Case {
    std::string_view text;
    std::string_view name;  // empty: no match
  };
  const Case cases[] = {
      {"amp;", "amp;"},
      {"ampx", "amp"},
      {"notin;", "notin;"},
      {"notit;", "not"},
      {"AMP", "AMP"},
      {"zwnj;rest", "zwnj;"},
      {"xyz", ""},
      {"", ""},
      {"\xff", ""},
      {"Amp;", ""},
      {"lt", "lt"},
      {"CounterClockwiseContourIntegral;x", "CounterClockwiseContourIntegral;"},
  };
  for (const Case& c : cases) {
    const NamedCharacterReference* match = longestNamedCharacterReference(c.text);
    // A null match becomes an empty view, which equals the empty name that marks no match in the
    // table above.
    EXPECT_EQ(match ? match->name : std::string_view(), c.name) << "text: " << c.text;
  }
}

TEST(NamedCharacterReferences, GeneratedTextsMatchTheScan) {
  // Texts spliced from pieces of real names reach the trie's dead ends and near misses.
  auto table = namedCharacterReferences();
  // The fixed seed repeats the same sequence of numbers, so a failure can be reproduced.
  std::mt19937 random(17);
  std::uniform_int_distribution<std::size_t> pick(0, table.size() - 1);
  for (int i = 0; i < 20000; ++i) {
    std::string_view a = table[pick(random)].name;
    std::string_view b = table[pick(random)].name;
    // The cut stays below a.size(), so a is never whole: "notin;" cut at 3 before "amp;" gives
    // "notamp;", whose longest match is "not".
    std::size_t cut = a.empty() ? 0 : random() % a.size();
    expectSameAsScan(std::string(a.substr(0, cut)) + std::string(b));
  }
}

}  // namespace
}  // namespace parvane
