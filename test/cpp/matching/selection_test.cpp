#include "match/selection.h"

#include <gtest/gtest.h>

#include "selectors/parser.h"
#include "test_document.h"

namespace parvane::testing {
namespace {

selectors::SelectorList compile(const Document& document, std::string_view text) {
  return selectors::parseSelectorList(text, document.atoms()).value();
}

TEST(Selection, ReportsTheFirstSelectorsSpecificity) {
  Document document = buildDocument("<p id=a></p><p id=b></p>");
  SelectionCaches caches;
  Selection typeFirst = select(document, compile(document, "p, #b"), caches);
  EXPECT_EQ(typeFirst.specificity(), 1u);
  Selection idFirst = select(document, compile(document, "#b, p"), caches);
  EXPECT_EQ(idFirst.specificity(), 1u << 20);
}

TEST(Selection, YieldsEachElementOnce) {
  Document document = buildDocument("<p id=a></p><p id=b></p><i id=c></i>");
  EXPECT_EQ(matchingIds(document, "p, #b"), "a b");
  EXPECT_EQ(matchingIds(document, "#b, p, *"), "a b c");
}

TEST(Selection, VisitsTheElementListNotTheTree) {
  Document document = buildDocument("<div id=d><p id=a></p><p id=b></p></div>");
  NodeId a = document.elements()[1];
  NodeId b = document.elements()[2];
  document.insertBefore(a, b);  // tree order is now b, a; creation order stays a, b
  EXPECT_EQ(matchingIds(document, "p"), "a b");
  EXPECT_EQ(matchingIds(document, "p:first-child"), "b");

  document.detach(a);  // removed elements are still visited
  EXPECT_EQ(matchingIds(document, "p"), "a b");
  EXPECT_EQ(matchingIds(document, "div p"), "b");
}

TEST(Selection, UniversalSelectorYieldsImpliedAndFragmentElements) {
  // html, head and body are created by the parser without ids.
  EXPECT_EQ(matchingIds(parse("<p id=a>x"), "*"), "? ? ? a");
  // The fragment's context element, its emptied html root, then the fragment's elements.
  EXPECT_EQ(matchingIds(parseFragment("<p id=a>x</p><i id=b></i>"), "*"), "? ? a b");
}

TEST(Selection, FollowsCreationOrderWhenTheParserRecreatesFormattingElements) {
  // At </b> the adoption agency puts a new b (a copy, id included) inside #p around #i, so the
  // tree order below #p is b, i while the copy was created after i.
  Document document = parse("<b id=b><p id=p><i id=i>x</i></b>");
  EXPECT_EQ(matchingIds(document, "#p *"), "i b");
  EXPECT_EQ(matchingIds(document, "#p > b > i"), "i");
}

TEST(Selection, VisitsElementsThatAreIgnoredForInlining) {
  EXPECT_EQ(matchingIds(parse("<p id=a data-parvane=ignore></p>"), "p"), "a");
}

TEST(Selection, DocumentWithoutElementsYieldsNothing) {
  Document document = buildDocument("text<!--c-->");
  EXPECT_EQ(matchingIds(document, "*"), "");
}

TEST(Selection, SharedCachesGiveTheSameAnswers) {
  Document document = buildDocument(
      "<ul id=u><li id=a></li><li id=b class=k></li><li id=c></li><li id=d class=k></li></ul>");
  const char* selectors[] = {
      "li:nth-child(2n)",           "li:nth-last-child(2)", "li:nth-child(2 of .k)",
      "li:nth-last-child(1 of .k)", "ul:has(> .k)",         "li:nth-of-type(3)",
      ":has(> li:nth-child(4))",    "li:nth-child(2n)"};
  SelectionCaches shared;
  for (const char* text : selectors) {
    Selection selection = select(document, compile(document, text), shared);
    std::string ids;
    while (std::optional<ElementView> element = selection.next()) {
      ids += *element->element().attribute(atoms::id);
    }
    EXPECT_EQ(ids, [&] {
      std::string fresh = matchingIds(document, text);
      std::erase(fresh, ' ');
      return fresh;
    }()) << text;
  }
}

TEST(Selection, KeepsReturningNothingAtTheEnd) {
  Document document = buildDocument("<p id=a></p>");
  SelectionCaches caches;
  Selection selection = select(document, compile(document, "p"), caches);
  EXPECT_TRUE(selection.next());
  EXPECT_FALSE(selection.next());
  EXPECT_FALSE(selection.next());
}

}  // namespace
}  // namespace parvane::testing
