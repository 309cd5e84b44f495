/*
 * Runs tables of selectors against one fixed page and compares the ids of the matched elements, in
 * document order, with the expected list. An empty list means that the selector is valid but
 * matches nothing, while the word invalid means that parsing rejected it. Many rows depend on
 * exact sibling positions, so adding an element to the page can change results far from it. The
 * last tests generate deep chains of div elements instead, to check that long descendant selectors
 * finish and still find their match.
 */
#include <gtest/gtest.h>

#include "test_document.h"

namespace parvane::testing {
namespace {

// Elements in creation order: root head t body d1 p1 p2 s1 p3 ul l1 l2 l3 l4 l5 svg sa fo u a1
// a2 ar lk.
constexpr std::string_view kMarkup = R"(<html id=root><head id=head><title id=t>T</title></head>
<body id=body>
<div id=d1 class="x y" lang=en-US dir=RTL title="Hello World" data-k="a-b c">
<p id=p1 class=x>one</p><!--c--><p id=p2 class=X>two</p><span id=s1></span><p id=p3></p>
</div>
<ul id=ul><li id=l1></li><li id=l2 class=odd></li><li id=l3></li><li id=l4 class=odd></li><li id=l5></li></ul>
<svg id=svg viewBox="0 0 1 1"><a id=sa href=x type=Foo></a><foreignObject id=fo /><use id=u xlink:href=x /></svg>
<a id=a1 href type=Foo>link</a><a id=a2>plain</a><area id=ar href=""><link id=lk href=x>
</body></html>)";

struct Case {
  std::string_view selector;
  std::string_view expected;
};

void expectMatches(const std::vector<Case>& cases) {
  // Parsed once for the table; matching does not change the page, so rows are independent of their
  // order.
  Document document = parse(kMarkup);
  for (const Case& c : cases) {
    EXPECT_EQ(matchingIds(document, c.selector), c.expected) << "selector: " << c.selector;
  }
}

TEST(Matching, TypeUniversalAndNamespace) {
  // No default namespace is declared, so a plain a finds the SVG link as well as the HTML ones,
  // while |a asks for elements in no namespace at all.
  expectMatches({
      {"p", "p1 p2 p3"},
      {"P", "p1 p2 p3"},  // lowercased for HTML elements
      {"a", "sa a1 a2"},
      {"foreignObject", "fo"},  // as written for the SVG element
      {"foreignobject", ""},
      {"FOREIGNOBJECT", ""},
      {"nosuchtag", ""},
      {"body > *", "d1 ul svg a1 a2 ar lk"},
      {"*|a", "sa a1 a2"},
      {"ul > *|*", "l1 l2 l3 l4 l5"},
      {"|a", ""},  // no element is in the empty namespace
      {"|*", ""},
  });
}

TEST(Matching, ClassAndId) {
  // Case counts for classes and ids: p1 has class x and p2 has X, so each selector finds one of
  // them. Repeating an id is harmless, but two different ids can never both hold.
  expectMatches({
      {".x", "d1 p1"},
      {".X", "p2"},
      {".y", "d1"},
      {".x.y", "d1"},
      {"p.x", "p1"},
      {".odd", "l2 l4"},
      {".nope", ""},
      {"#p2", "p2"},
      {"#P2", ""},
      {"p#p2", "p2"},
      {"#p2#p2", "p2"},
      {"#p1#p2", ""},
      {"#p1.x", "p1"},
  });
}

TEST(Matching, AttributeOperators) {
  // The value of data-k is a-b c. The |= operator needs the whole value or a prefix followed by a
  // hyphen, so a matches but a-b, followed by a space, does not. An operand that is empty matches
  // nothing with the prefix, suffix, substring and word operators, and one with a space can never
  // be a single word.
  expectMatches({
      {"[title]", "d1"},
      {"[TITLE]", "d1"},
      {"[title=\"Hello World\"]", "d1"},
      {"[title='hello world']", ""},
      {"[title='hello world' i]", "d1"},
      {"[title='Hello World' s]", "d1"},
      {"[title~=World]", "d1"},
      {"[title~=Wor]", ""},
      {"[title~='Hello World']", ""},
      {"[title~='']", ""},
      {"[title^=Hell]", "d1"},
      {"[title^='']", ""},
      {"[title$=orld]", "d1"},
      {"[title$='']", ""},
      {"[title*='lo W']", "d1"},
      {"[title*='']", ""},
      {"[title*='LO W' i]", "d1"},
      {"[data-k|=a]", "d1"},
      {"[data-k|=a-b]", ""},
      {"[data-k~=c]", "d1"},
      {"[lang|=en]", "d1"},
      {"[lang=en-US]", "d1"},
      {"[id=p1]", "p1"},
      {"[ id = p1 ]", "p1"},
      {"[nosuch]", ""},
  });
}

TEST(Matching, LegacyCaseInsensitiveAttributesOnlyOnHtmlElements) {
  // Without a flag, the listed names compare their values ignoring case on HTML elements; the s
  // flag brings the exact comparison back, so rtl no longer equals RTL.
  expectMatches({
      {"[lang=en-us]", "d1"},
      {"[lang|=EN]", "d1"},
      {"[dir=rtl]", "d1"},
      {"[dir=rtl s]", ""},
      {"[dir=RTL s]", "d1"},
      {"[type=foo]", "a1"},  // the SVG a keeps its exact comparison
      {"[type=Foo]", "sa a1"},
      {"[title='hello world']", ""},  // title is not on the list
  });
}

TEST(Matching, LegacyListCoversTheWholeHtmlList) {
  // First, last and a few inner entries of the list, and names that are not on it.
  Document document =
      parse("<p id=a accept=X vlink=X valuetype=X http-equiv=X nowrap=X title=X data-x=X></p>");
  for (std::string_view name : {"accept", "vlink", "valuetype", "http-equiv", "nowrap"}) {
    // The attribute holds X and the selector asks for x, so a match proves that case was ignored.
    EXPECT_EQ(matchingIds(document, "[" + std::string(name) + "=x]"), "a") << name;
  }
  for (std::string_view name : {"title", "data-x"}) {
    EXPECT_EQ(matchingIds(document, "[" + std::string(name) + "=x]"), "") << name;
  }
}

TEST(Matching, AttributeNamesAndNamespaces) {
  // The use element has just xlink:href, which the forms without a wildcard miss. In the last row
  // a1 and ar drop out because their href is empty.
  expectMatches({
      {"[viewBox]", "svg"},  // as written for the SVG element
      {"[viewbox]", ""},
      {"[href]", "sa a1 ar lk"},
      {"[|href]", "sa a1 ar lk"},
      {"[*|href]", "sa u a1 ar lk"},  // includes xlink:href
      {"[*|href=x]", "sa u lk"},
  });
}

TEST(Matching, OwnPseudoClasses) {
  // The page has no form controls, so the form states match nothing here. The SVG link sa has an
  // href but is not reported as a link.
  expectMatches({
      {":link", "a1 ar lk"},
      {":any-link", "a1 ar lk"},
      {":LINK", "a1 ar lk"},
      {":visited", ""},
      {":hover", ""},
      {":HOVER", ""},
      {":active", ""},
      {":focus", ""},
      {":enabled", ""},
      {":disabled", ""},
      {":checked", ""},
      {":indeterminate", ""},
  });
}

TEST(Matching, StructuralPseudoClasses) {
  // With no scoping element given, :scope means the root. The root has no siblings, so it counts
  // as first, last and only child. Among the children of body the two a elements share a type, so
  // the first-of-type row has a1 and the last-of-type row a2.
  expectMatches({
      {":root", "root"},
      {":scope", "root"},
      {":empty", "s1 p3 l1 l2 l3 l4 l5 sa fo u ar lk"},
      {":first-child", "root head t d1 p1 l1 sa"},
      {":last-child", "root t body p3 l5 u lk"},
      {":only-child", "root t"},
      {"p:first-of-type", "p1"},
      {"p:last-of-type", "p3"},
      {"span:only-of-type", "s1"},
      {"div > :only-of-type", "s1"},
      {"body > :first-of-type", "d1 ul svg a1 ar lk"},
      {"body > :last-of-type", "d1 ul svg a2 ar lk"},
  });
}

TEST(Matching, NthFamily) {
  // Positions start at 1 and n at 0, so -n+2 yields 2, 1 and then nothing useful, which selects l1
  // and l2, while 0n+0 selects nothing. With a list, counting covers just the elements that match
  // it: the odd items are l2 and l4, so the second of them is l4.
  expectMatches({
      {"li:nth-child(2n+1)", "l1 l3 l5"}, {"li:nth-child(odd)", "l1 l3 l5"},
      {"li:nth-child(even)", "l2 l4"},    {"li:nth-child(-n+2)", "l1 l2"},
      {"li:nth-child(3)", "l3"},          {"li:nth-child(n+4)", "l4 l5"},
      {"li:nth-child(0n+0)", ""},         {"li:nth-child(-2n+0)", ""},
      {"p:nth-child(2)", "p2"},  // the comment between p1 and p2 does not count
      {"li:nth-last-child(1)", "l5"},     {"li:nth-last-child(2n)", "l2 l4"},
      {"li:nth-child(2 of .odd)", "l4"},  {"li:nth-last-child(1 of .odd)", "l4"},
      {":nth-child(1 of .odd)", "l2"},    {"li:nth-child(2n+1 of li)", "l1 l3 l5"},
      {"li:nth-child(1 of .nope)", ""},   {"li:nth-of-type(2)", "l2"},
      {"p:nth-of-type(2)", "p2"},         {"p:nth-last-of-type(1)", "p3"},
      {":nth-last-of-type(3)", "p1 l3"},
  });
}

TEST(Matching, Combinators) {
  // Comments do not separate siblings, so p2 directly follows p1, but p3 follows the span and is
  // reached with ~ alone. In the long row l2 is the first odd item, which lets every later li
  // match.
  expectMatches({
      {"div p", "p1 p2 p3"},
      {"html p", "p1 p2 p3"},
      {"div > p", "p1 p2 p3"},
      {"body > p", ""},
      {"p + p", "p2"},
      {"p ~ p", "p2 p3"},
      {"span + p", "p3"},
      {"p + span", "s1"},
      {"#p1 ~ *", "p2 s1 p3"},
      {"ul > li + li + li", "l3 l4 l5"},
      {"html > body > div > p.x", "p1"},
      {"head ~ body", "body"},
      {"div ~ ul li", "l1 l2 l3 l4 l5"},
      {"svg a", "sa"},
      {"body a", "sa a1 a2"},
      {"div > p ~ span", "s1"},
      {"div p ~ p", "p2 p3"},
      {"html li:first-child", "l1"},
      {"head + body > ul > li.odd ~ li", "l3 l4 l5"},
      {"title p", ""},
      {"div > * > p", ""},
  });
}

TEST(Matching, LogicalPseudoClasses) {
  // An empty :is() is valid and matches nothing. An item that does not parse is dropped without
  // spoiling the rest of the list.
  expectMatches({
      {"p:not(.x)", "p2 p3"},
      {"p:not(.x, #p3)", "p2"},
      {"li:not(:nth-child(odd))", "l2 l4"},
      {"div > :not(p)", "s1"},
      {":is(p, span).x", "p1"},
      {"div :is(p, span)", "p1 p2 s1 p3"},
      {":where(#p1, #p2)", "p1 p2"},
      {":is(#p1, ::before)", "p1"},  // forgiving: the pseudo-element item is dropped
      {":is(::before)", ""},
      {":is()", ""},
      {":where(p, :nosuch)", "p1 p2 p3"},
      {":is(ul li:nth-child(2))", "l2"},
      {":is(div, ul) > :is(.x, .odd)", "p1 l2 l4"},
      {":not(:is(*))", ""},
  });
}

TEST(Matching, Has) {
  // The whole inner selector is placed relative to the tested element, so in :has(div p) the div
  // must lie inside it: body and root match, but d1 does not, being that div itself. For li:has(+
  // li + li) two items must follow, which rules out l4 and l5.
  expectMatches({
      {"div:has(> p)", "d1"},
      {"div:has(> span + p)", "d1"},
      {"div:has(p)", "d1"},
      {"body:has(> p)", ""},
      {"li:has(+ .odd)", "l1 l3"},
      {"li:has(~ .odd)", "l1 l2 l3"},
      {"li:has(+ li + li)", "l1 l2 l3"},
      {"ul:has(li.odd)", "ul"},
      {"*:has(> #p3)", "d1"},
      {":has(> li:nth-child(5))", "ul"},
      {":has(div p)", "root body"},
      {":has(~ ul)", "d1"},
      {"p:has(+ p)", "p1"},
      {"ul:has(> li:first-child.odd)", ""},
      {":has(> .x, > .odd)", "body d1 ul"},
      {"li:has(+ .odd) + li", "l2 l4"},
      {":has(~ ul li)", "d1"},
      {"div:has(+ ul > li)", "d1"},
      {":has(> :is(svg|a, span))", "d1"},  // the invalid item is dropped
      {":has(> svg|a)", "invalid"},
  });
}

}  // namespace
}  // namespace parvane::testing

namespace parvane::testing {
namespace {

std::string nestedDivs(int depth, std::string_view innermost) {
  std::string html;
  for (int i = 0; i < depth; ++i) html += "<div>";
  html += innermost;
  for (int i = 0; i < depth; ++i) html += "</div>";
  return html;
}

std::string repeated(std::string_view part, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += part;
  return text;
}

TEST(Matching, FailedDescendantChainsAreNotRetriedFromEveryAncestor) {
  // Trying every way to place 30 compounds on 60 ancestors would take C(60, 30) steps.
  Document document = parse(nestedDivs(60, "<i id=i></i>"));
  EXPECT_EQ(matchingIds(document, "section " + repeated("div ", 30) + "i"), "");
  // The chain needs 30 of the 60 div ancestors, so it can be placed in many ways and the first one
  // suffices.
  EXPECT_EQ(matchingIds(document, "body " + repeated("div ", 30) + "i"), "i");
  // The leftmost div must be a child of body, so the nearest placement, on the 30th ancestor,
  // fails and the matcher has to move outward to the outermost div.
  EXPECT_EQ(matchingIds(document, "body > " + repeated("div ", 30) + "i"), "i");
  // Child steps leave no freedom: the 30th parent of i is a div whose own parent is another div,
  // not body.
  EXPECT_EQ(matchingIds(document, "body > " + repeated("div > ", 30) + "i"), "");
}

TEST(Matching, LongestAcceptedChainMatchesDeepTrees) {
  Document document = parse(nestedDivs(1100, "<i id=i></i>"));
  // The selector has 1,023 div compounds and the tree 1,100 levels, so each compound finds its own
  // ancestor, with some to spare.
  EXPECT_EQ(matchingIds(document, repeated("div ", 1023) + "i"), "i");
}

}  // namespace
}  // namespace parvane::testing
