#include <gtest/gtest.h>

#include <string>

#include "base/atoms.h"
#include "selectors/parser.h"

namespace parvane::selectors {
namespace {

constexpr std::uint32_t counts(std::uint32_t ids, std::uint32_t classes, std::uint32_t types) {
  return ids << 20 | classes << 10 | types;
}

TEST(Specificity, FollowsSelectorsLevel4) {
  struct Case {
    const char* selector;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {"*", counts(0, 0, 0)},
      {"*|*", counts(0, 0, 0)},
      {"a", counts(0, 0, 1)},
      {"*|a", counts(0, 0, 1)},
      {"|a", counts(0, 0, 1)},
      {"a b", counts(0, 0, 2)},
      {"a > b + c ~ d", counts(0, 0, 4)},
      {".a", counts(0, 1, 0)},
      {"#a", counts(1, 0, 0)},
      {"a.b#c", counts(1, 1, 1)},
      {"[x]", counts(0, 1, 0)},
      {"[x=y i]", counts(0, 1, 0)},
      {":hover", counts(0, 1, 0)},
      {":link", counts(0, 1, 0)},
      {":root", counts(0, 1, 0)},
      {"p:lang(en):dir(rtl)", counts(0, 2, 1)},
      {":scope", counts(0, 1, 0)},
      {":empty", counts(0, 1, 0)},
      {":first-child", counts(0, 1, 0)},
      {":only-of-type", counts(0, 1, 0)},
      {":nth-of-type(2)", counts(0, 1, 0)},
      {":nth-child(2n+1)", counts(0, 1, 0)},
      {":nth-child(2n of #a, .b)", counts(1, 1, 0)},
      {":nth-last-child(1 of a b)", counts(0, 1, 2)},
      {":not(#a, .b)", counts(1, 0, 0)},
      {"a:not(b):not(c)", counts(0, 0, 3)},
      {":is(a, .b)", counts(0, 1, 0)},
      {":is(a b c, .b)", counts(0, 1, 0)},
      {":is(a b, c)", counts(0, 0, 2)},
      {":is(::before, #a)", counts(1, 0, 0)},
      {":is()", counts(0, 0, 0)},
      {":where(#a)", counts(0, 0, 0)},
      {"p:where(#a) .x", counts(0, 1, 1)},
      {":has(> #a)", counts(1, 0, 0)},
      {":has(a, .b .c)", counts(0, 2, 0)},
      {"li:has(+ li)", counts(0, 0, 2)},
      {":is(:where(#a), .b)", counts(0, 1, 0)},
  };
  AtomTable atoms;
  for (const Case& c : cases) {
    auto list = parseSelectorList(c.selector, atoms);
    ASSERT_TRUE(list.ok()) << c.selector;
    EXPECT_EQ(list.value()[0].specificity.encoded(), c.expected) << c.selector;
  }
}

TEST(Specificity, EachListMemberHasItsOwn) {
  AtomTable atoms;
  SelectorList list = parseSelectorList("a, #b, .c", atoms).value();
  EXPECT_EQ(list[0].specificity.encoded(), counts(0, 0, 1));
  EXPECT_EQ(list[1].specificity.encoded(), counts(1, 0, 0));
  EXPECT_EQ(list[2].specificity.encoded(), counts(0, 1, 0));
}

TEST(Specificity, CountsAreCappedWithoutSpillingIntoHigherBits) {
  std::string classes;
  for (int i = 0; i < 1100; ++i) classes += ".a";
  std::string types = "a";
  for (int i = 0; i < 1099; ++i) types += ":not(a)";
  AtomTable atoms;
  EXPECT_EQ(parseSelectorList(classes, atoms).value()[0].specificity.encoded(), counts(0, 1023, 0));
  EXPECT_EQ(parseSelectorList(types, atoms).value()[0].specificity.encoded(), counts(0, 0, 1023));
  EXPECT_EQ(parseSelectorList("#x" + classes, atoms).value()[0].specificity.encoded(),
            counts(1, 1023, 0));
}

TEST(Specificity, ComparesLikeTheCounts) {
  AtomTable atoms;
  auto of = [&](const char* text) {
    return parseSelectorList(text, atoms).value()[0].specificity.encoded();
  };
  EXPECT_GT(of("#a"), of(".a.b.c.d.e.f.g.h.i.j.k"));
  EXPECT_GT(of(".a"), of("a b c d e f g h i j k l"));
  EXPECT_GT(of("a.b"), of(".b"));
}

}  // namespace
}  // namespace parvane::selectors
