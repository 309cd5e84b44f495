#include "selectors/parser.h"

#include <gtest/gtest.h>

#include <string>

#include "base/atoms.h"

namespace parvane::selectors {
namespace {

TEST(SelectorParser, AcceptsSupportedSyntax) {
  // Only acceptance is checked for these, not the resulting components. Several entries pass only
  // because `:is()` and `:where()` take forgiving lists: they may be empty, and an invalid item
  // such as `::before` is dropped instead of failing the whole selector.
  const char* valid[] = {
      "a",
      "  a  ",
      "a,b",
      "a , b",
      "*",
      "*|*",
      "|a",
      "*|a",
      ".a",
      "#a",
      "a.b#c[d]:link",
      "[a]",
      "[ a = b i ]",
      "[a='b' S]",
      "[a=\"b\"]",
      "[*|a]",
      "[|a]",
      "[a|=b]",
      "[a~=b][a^=b][a$=b][a*=b]",
      "a>b",
      "a > b",
      "a+b~c d",
      "a/**/.b",
      "a /**/ b",
      ".a\\:b",
      "a:not(b)",
      ":is()",
      ":where()",
      ":is(a, ::before)",
      ":nth-child( 2n + 1 )",
      ":nth-child(2n of .a, .b)",
      ":nth-last-child(-n+3 of a b)",
      ":nth-of-type(odd)",
      ":has(> a)",
      ":has(a, + b, ~ c)",
      ":has(:is(:has(a)))",  // the nested :has() is only a dropped item of a forgiving list
      ":FIRST-CHILD",
      ":Nth-Child(EVEN)",
      ":NOT(a)",
      ":any-link:Visited:HOVER",
      ":root:empty:scope",
  };
  AtomTable atoms;
  for (const char* text : valid) {
    EXPECT_TRUE(parseSelectorList(text, atoms).ok()) << text;
  }
}

TEST(SelectorParser, RejectsWhatIsNotSupported) {
  struct Case {
    const char* text;
    SelectorParseErrorKind kind;
  };
  using enum SelectorParseErrorKind;
  const Case invalid[] = {
      {"", EmptySelector},
      {"   ", EmptySelector},
      {"a,", EmptySelector},
      {",a", EmptySelector},
      {"a,,b", EmptySelector},
      {">a", UnexpectedToken},
      {"a>", UnexpectedEnd},
      {"a >> b", UnexpectedToken},
      {"a/**/b", UnexpectedToken},  // a comment is not whitespace
      {"::before", PseudoElement},
      {"a::after", PseudoElement},
      {"::selection", PseudoElement},
      {"::part(x)", PseudoElement},
      {":before", PseudoElement},
      {":AFTER", PseudoElement},
      {":first-line", PseudoElement},
      {":first-letter", PseudoElement},
      {":no-such", UnsupportedPseudoClass},
      {":host-context(a)", UnsupportedPseudoClass},
      {":state(x)", UnsupportedPseudoClass},
      // :lang() and :dir() take one keyword, as browsers read them.
      {":lang()", UnexpectedToken},
      {":lang(\"en\")", UnexpectedToken},
      {":lang(en, fr)", UnexpectedToken},
      {":lang(en fr)", UnexpectedToken},
      {":lang(12)", UnexpectedToken},
      {":dir()", UnexpectedToken},
      {":dir(\"rtl\")", UnexpectedToken},
      {":dir(rtl, ltr)", UnexpectedToken},
      {":host", UnsupportedPseudoClass},
      {"ns|a", UndeclaredPrefix},
      {"ns|*", UndeclaredPrefix},
      {"[ns|a]", UndeclaredPrefix},
      {"#1a", UnexpectedToken},
      {"a.", UnexpectedEnd},
      {"a..b", UnexpectedToken},
      {"[a=]", UnexpectedToken},
      {"[a=b x]", UnexpectedToken},
      {"[=b]", UnexpectedToken},
      {"[a", UnexpectedEnd},
      {"[a=1]", UnexpectedToken},
      {":not()", EmptySelector},
      {":not(::before)", PseudoElement},
      {"p:not(:nosuch)", UnsupportedPseudoClass},
      {":has()", EmptySelector},
      {":has(:has(a))", NestedHas},
      {":has(> :not(:has(a)))", NestedHas},
      {":nth-child()", InvalidAnPlusB},
      {":nth-child(foo)", InvalidAnPlusB},
      {":nth-child(2n+1 x)", InvalidAnPlusB},
      {":nth-of-type(1 of a)", InvalidAnPlusB},
      {":nth-child(2n+1 of)", EmptySelector},
      {"a:is(b", UnexpectedEnd},  // a selector cut in two by the comma split
      {" c)", UnexpectedToken},
      {"a{", UnexpectedToken},
      {"a!", UnexpectedToken},
      {"a|", UndeclaredPrefix},
      {"<!--", UnexpectedToken},
  };
  AtomTable atoms;
  for (const Case& c : invalid) {
    SelectorParseResult<SelectorList> result = parseSelectorList(c.text, atoms);
    ASSERT_FALSE(result.ok()) << c.text;
    EXPECT_EQ(result.error().kind, c.kind) << c.text;
  }
}

TEST(SelectorParser, BoundsNestingAndLengthSoMatchingCannotExhaustTheStack) {
  AtomTable atoms;
  // With two levels this gives `:not(:not(a))`.
  auto nested = [](int levels, const char* function = ":not(") {
    std::string text;
    for (int i = 0; i < levels; ++i) text += function;
    text += "a";
    for (int i = 0; i < levels; ++i) text += ")";
    return text;
  };
  // Counts compounds, not separators: three compounds joined by ` > ` give `a > a > a`.
  auto chain = [](int compounds, const char* separator) {
    std::string text = "a";
    for (int i = 1; i < compounds; ++i) text += std::string(separator) + "a";
    return text;
  };
  // 32 levels is the deepest nesting accepted and 33 the first refused. The 100000 levels check
  // that input far past the limit still comes back as an ordinary error.
  EXPECT_TRUE(parseSelectorList(nested(32), atoms).ok());
  EXPECT_EQ(parseSelectorList(nested(33), atoms).error().kind, SelectorParseErrorKind::TooComplex);
  EXPECT_EQ(parseSelectorList(nested(100000), atoms).error().kind,
            SelectorParseErrorKind::TooComplex);
  // In a forgiving list the too deep item is dropped like any other invalid one.
  EXPECT_TRUE(parseSelectorList(nested(100000, ":is("), atoms).ok());
  // The longest accepted chain has 1024 compounds, and one more is refused whichever combinator
  // joins them.
  EXPECT_TRUE(parseSelectorList(chain(1024, " "), atoms).ok());
  EXPECT_EQ(parseSelectorList(chain(1025, " > "), atoms).error().kind,
            SelectorParseErrorKind::TooComplex);
  // A nested selector counts from the compound that holds it, in matching order (right to left).
  EXPECT_EQ(
      parseSelectorList(":is(" + chain(600, " ") + ") " + chain(600, " "), atoms).error().kind,
      SelectorParseErrorKind::TooComplex);
  // Here the `:is()` is leftmost and so is reached after the 600 compounds to its right. Its own
  // 400 bring the path to about 1000, under the limit, where 600 more made about 1200 above.
  EXPECT_TRUE(parseSelectorList(":is(" + chain(400, " ") + ") " + chain(600, " "), atoms).ok());
  // No space precedes `:is(`, so it belongs to the last `a`, which is matched first. Its 600
  // compounds count from the start of the path instead of adding to the outer 600.
  EXPECT_TRUE(parseSelectorList(chain(600, " ") + ":is(" + chain(600, " ") + ")", atoms).ok());
}

TEST(SelectorParser, ForgivingListsSkipWholeBlocksOnly) {
  AtomTable atoms;
  // A closer of another kind does not end a block: the "]" inside ":is(" is an ordinary token,
  // so the comma after it is still inside the block.
  EXPECT_TRUE(parseSelectorList(":is(a, b:is(], c))", atoms).ok());
  // Two blocks are opened and one is closed. The `)` ends the inner `:is(`, which leaves the outer
  // one running to the end of the text.
  EXPECT_EQ(parseSelectorList(":is(a:is(], b)", atoms).error().kind,
            SelectorParseErrorKind::UnexpectedEnd);

  // An item that fails at every nesting level: when a stray "]" ended the skipped block early,
  // the rest of each level was parsed again as the next item, doubling the work per level. The
  // fuzzer found this taking minutes on 549 bytes; it must take one pass per level.
  std::string deep = "a";
  // 31 levels stay within the nesting limit of 32, so the depth check cannot cut the work short
  // and hide repeated parsing. None of the blocks is closed, hence the error expected below.
  for (int i = 0; i < 31; ++i) deep += ":is(], ";
  EXPECT_EQ(parseSelectorList(deep, atoms).error().kind, SelectorParseErrorKind::UnexpectedEnd);
}

TEST(SelectorParser, ErrorsCarryTheOffendingName) {
  AtomTable atoms;
  // The name is reported with its capitals as written and without the colon. Comparing whole
  // errors checks the kind and the name together.
  EXPECT_EQ(parseSelectorList("a:No-Such", atoms).error(),
            (SelectorParseError{SelectorParseErrorKind::UnsupportedPseudoClass, "No-Such"}));
  EXPECT_EQ(parseSelectorList("svg|a", atoms).error(),
            (SelectorParseError{SelectorParseErrorKind::UndeclaredPrefix, "svg"}));
  EXPECT_EQ(parseSelectorList("p::marker", atoms).error(),
            (SelectorParseError{SelectorParseErrorKind::PseudoElement, "marker"}));
}

TEST(SelectorParser, NamesBecomeAtomsOfTheDocument) {
  AtomTable atoms;
  // Interned before the parse, because parsing only looks names up: one the table lacks becomes a
  // null atom, as `unknown-tag` shows.
  Atom custom = atoms.intern("my-Widget");
  SelectorList list = parseSelectorList("my-Widget, DIV, unknown-tag", atoms).value();
  ASSERT_EQ(list.size(), 3u);
  // std::get throws if the component holds another alternative, so these reads check the kind of
  // each component as well as its value.
  const auto& asWritten = std::get<LocalNameSelector>(list[0].components[0]);
  EXPECT_EQ(asWritten.name, custom);
  EXPECT_TRUE(asWritten.lowerName.isNull());  // "my-widget" is carried by no element
  const auto& upper = std::get<LocalNameSelector>(list[1].components[0]);
  // The table has no `DIV`, only the static lowercase `div`, so just the lowered name is found.
  EXPECT_TRUE(upper.name.isNull());
  EXPECT_EQ(upper.lowerName, atoms::div);
  const auto& unknown = std::get<LocalNameSelector>(list[2].components[0]);
  EXPECT_TRUE(unknown.name.isNull());
  EXPECT_TRUE(unknown.lowerName.isNull());
}

TEST(SelectorParser, StoresCompoundsRightToLeft) {
  AtomTable atoms;
  Selector selector = parseSelectorList("div > p.x", atoms).value()[0];
  // The order is `p`, `.x`, the child combinator, `div`. Compounds are reversed, but the parts
  // inside one compound keep their written order.
  ASSERT_EQ(selector.components.size(), 4u);
  EXPECT_EQ(std::get<LocalNameSelector>(selector.components[0]).name, atoms::p);
  EXPECT_EQ(std::get<ClassSelector>(selector.components[1]).name, "x");
  EXPECT_EQ(std::get<CombinatorComponent>(selector.components[2]).combinator, Combinator::Child);
  EXPECT_EQ(std::get<LocalNameSelector>(selector.components[3]).name, atoms::div);
}

TEST(SelectorParser, DecodesEscapesInNamesAndValues) {
  AtomTable atoms;
  // After the C++ escaping the id reads `\31 23`: hex 31 is the digit 1, and the space ends the
  // escape and is swallowed, giving `123`. Without that space the digits 23 would be read as part
  // of the same code point. In the quoted value, hex 41 is `A`.
  Selector selector = parseSelectorList(".a\\:b#\\31 23[x='\\41']", atoms).value()[0];
  EXPECT_EQ(std::get<ClassSelector>(selector.components[0]).name, "a:b");
  EXPECT_EQ(std::get<IdSelector>(selector.components[1]).name, "123");
  EXPECT_EQ(std::get<AttributeSelector>(selector.components[2]).value, "A");
}

}  // namespace
}  // namespace parvane::selectors
