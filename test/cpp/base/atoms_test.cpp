// The static name lookup against a plain search of the static list.

#include "base/atoms.h"

#include <gtest/gtest.h>

#include <string>

namespace parvane {
namespace {

Atom firstListed(std::string_view text) {
  for (const AtomEntry& entry : detail::kStaticAtoms) {
    if (entry.text == text) return Atom(&entry);
  }
  return Atom();
}

TEST(StaticAtoms, EveryListedTextFindsItsFirstEntryAndNothingElseIsFound) {
  for (const AtomEntry& entry : detail::kStaticAtoms) {
    EXPECT_EQ(findStaticAtom(entry.text), firstListed(entry.text)) << entry.text;
    // Near misses: a byte more, a byte less, another case.
    std::string longer = std::string(entry.text) + "x";
    EXPECT_EQ(findStaticAtom(longer), firstListed(longer)) << longer;
    if (!entry.text.empty()) {
      std::string_view shorter = entry.text.substr(0, entry.text.size() - 1);
      EXPECT_EQ(findStaticAtom(shorter), firstListed(shorter)) << shorter;
      std::string upper(entry.text);
      upper[0] = static_cast<char>(upper[0] ^ 0x20);
      EXPECT_EQ(findStaticAtom(upper), firstListed(upper)) << upper;
    }
  }
  EXPECT_EQ(findStaticAtom("no-such-name"), Atom());
}

}  // namespace
}  // namespace parvane
