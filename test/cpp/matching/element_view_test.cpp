/*
 * Checks what selectors and ElementView report about elements: classes, ids, attributes, links,
 * emptiness, siblings and roots. Most tests hand expectMatches rows of markup, selector and the
 * ids that should match, where "" means no match and "invalid" a selector that is refused. Where a
 * row cannot express the situation, such as a chosen case rule, an empty text node, a fragment or
 * a detached element, the test builds the document itself. It then calls the view's methods or
 * matchingIds directly.
 */
#include "match/element_view.h"

#include <gtest/gtest.h>

#include "match_cases.h"
#include "test_document.h"

namespace parvane::testing {
namespace {

using selectors::CaseSensitivity;

// Scans the elements in list order and returns the first whose id is exactly equal. When none is,
// the failure is recorded and the first element is returned, because the function must return some
// view. The document therefore needs at least one element.
ElementView elementWithId(const Document& document, std::string_view id) {
  for (NodeId node : document.elements()) {
    // Dereferenced without a check because elements() lists element nodes only, and each of those
    // has a view.
    ElementView element = *elementView(document, node);
    const std::string_view* value = element.element().attribute(atoms::id);
    if (value && *value == id) return element;
  }
  ADD_FAILURE() << "no element " << id;
  return *elementView(document, document.elements().front());
}

// The class attribute is split at white space and whole words are compared, so ab does not match
// .a. In the escaped rows, \20 is a space and the blank after it merely ends the escape. The
// selector thus asks for the single name "a b", which no word of class="a b" can equal.
TEST(ElementView, ClassTestsAreExactAndWordBased) {
  expectMatches({
      {"<p id=a class=a></p>", ".a", "a"},
      {"<p id=a class=\"x a y\"></p>", ".a", "a"},
      {"<p id=a class=\"a a\"></p>", ".a", "a"},
      {"<p id=a class=\" a\"></p>", ".a", "a"},
      {"<p id=a class=ab></p>", ".a", ""},
      {"<p id=a class=\"x ab\"></p>", ".a", ""},
      {"<p id=a></p>", ".a", ""},
      {"<p id=a class=A></p>", ".a", ""},
      {"<p id=a class=\"\"></p>", ".a", ""},
      // A name can never hold whitespace, even when the selector escapes it.
      {"<p id=a class=\"a b\"></p>", ".a\\20 b", ""},
      {"<p id=a class=\" a\"></p>", ".\\20 a", ""},
      {"<p id=a class=\"a b\"></p>", ".b", "a"},
  });
}

// Here the caller picks the case rule, which a selector row cannot do.
TEST(ElementView, ClassTestCanIgnoreAsciiCase) {
  Document document = parse("<p id=s class=Ab></p><p id=m class=\"x aB y\"></p><p id=n></p>");
  EXPECT_TRUE(elementWithId(document, "s").hasClass("ab", CaseSensitivity::AsciiCaseInsensitive));
  EXPECT_TRUE(elementWithId(document, "m").hasClass("AB", CaseSensitivity::AsciiCaseInsensitive));
  EXPECT_FALSE(elementWithId(document, "m").hasClass("AB", CaseSensitivity::CaseSensitive));
  // An empty name matches no word, even on an element that has classes.
  EXPECT_FALSE(elementWithId(document, "m").hasClass("", CaseSensitivity::CaseSensitive));
  EXPECT_FALSE(elementWithId(document, "n").hasClass("a", CaseSensitivity::AsciiCaseInsensitive));
}

// Unlike a class selector, [class=...] compares the whole value, so both blanks in ' a  b' must be
// there. Only ~= looks at single words, and only the i flag ignores case.
TEST(ElementView, AttributeSelectorsSeeTheClassAttributeAsWritten) {
  expectMatches({
      {"<p id=a class=a></p>", "[class]", "a"},
      {"<p id=a class=a></p>", "[class=a]", "a"},
      {"<p id=a class=a></p>", "[class~=a]", "a"},
      {"<p id=a class=' a  b'></p>", "[class=' a  b']", "a"},
      {"<p id=a class=' a  b'></p>", "[|class~=b]", "a"},
      {"<p id=a class=A></p>", "[class=a]", ""},
      {"<p id=a class=A></p>", "[class=a i]", "a"},
      {"<p id=a></p>", "[class]", ""},
      {"<p id=a class=a></p>", "[id]", "a"},
      {"<p id=a class=a></p>", "[id=a]", "a"},
      {"<p id=a class=a></p>", "[id~=a]", "a"},
  });
}

// Having href is what counts, not its value, so an empty one still makes a link. The SVG a element
// is not a link here, whether it carries href or xlink:href.
TEST(ElementView, LinksAreHtmlLinkElementsWithHref) {
  for (std::string_view pseudo : {":link", ":any-link"}) {
    expectMatches({
        {"<a id=a href=x></a>", pseudo, "a"},
        {"<a id=a href=\"\"></a>", pseudo, "a"},
        {"<area id=a href>", pseudo, "a"},
        {"<link id=a href>", pseudo, "a"},
        {"<a id=a></a>", pseudo, ""},
        {"<svg><a id=a href=x></a></svg>", pseudo, ""},
        {"<p id=a href=x></p>", pseudo, ""},
        {"<svg><a id=a xlink:href=x></a></svg>", pseudo, ""},
    });
  }
}

// The expected "" rather than "invalid" shows that these selectors are accepted, in any letter
// case, and simply select nothing.
TEST(ElementView, DynamicPseudoClassesParseButNeverMatch) {
  for (std::string_view pseudo :
       {":visited", ":VISITED", ":hover", ":Active", ":focus", ":indeterminate"}) {
    expectMatches({{"<a id=a href=x></a><input id=b type=checkbox checked>", pseudo, ""}});
  }
}

// The four older names are refused with a single colon too, where they look like pseudo-classes.
TEST(ElementView, PseudoElementsMakeTheSelectorInvalid) {
  for (std::string_view selector :
       {"p::before", "p::after", "::first-line", "::first-letter", "::marker", "p:before",
        "p:after", "p:first-line", "p:first-letter", "p:BEFORE"}) {
    expectMatches({{"<p id=a></p>", selector, "invalid"}});
  }
}

TEST(ElementView, EmptyIgnoresCommentsButNotText) {
  expectMatches({
      {"<p id=a></p>", "p:empty", "a"},
      {"<p id=a><!--c--></p>", "p:empty", "a"},
      {"<p id=a> </p>", "p:empty", ""},
      {"<p id=a><b id=b></b></p>", "p:empty", ""},
  });
  // Markup cannot express a text node of length zero, so one is appended by hand. buildDocument
  // adds no html element around the markup, which makes the first element the paragraph itself.
  Document document = buildDocument("<p id=a></p>");
  NodeId paragraph = document.elements().front();
  document.append(paragraph, document.pushText(""));
  // Text counts by its length: the single space in the row above makes a paragraph non-empty, this
  // node does not.
  EXPECT_TRUE(elementView(document, paragraph)->isEmpty());
}

// The text and comments around the paragraphs must not count as children or siblings. Even the
// text between a and b leaves them adjacent for p + p.
TEST(ElementView, StructuralTestsStepOverNonElements) {
  expectMatches({
      {"<div id=d> <p id=a></p></div>", "p:first-child", "a"},
      {"<div id=d><!--c-->text<p id=a></p> </div>", "p:only-child", "a"},
      {"<div id=d> <p id=a></p></div>", "div:has(> p)", "d"},
      {"<div id=d> <p id=a></p></div>", "div:has(> p:first-child)", "d"},
      {"<p id=a></p>text<!--c--><p id=b></p>", "p + p", "b"},
  });
}

// A fragment's top-level elements have no parent element, yet they must count as each other's
// siblings, so :first-child and the + and ~ combinators work among them.
TEST(ElementView, TopLevelElementsOfAFragmentAreRootsAndSiblings) {
  Document fragment = parseFragment("<p id=a></p>text<div id=b><i id=c></i></div>");
  // The nested c is left out: only top-level elements are roots.
  EXPECT_EQ(matchingIds(fragment, ":root"), "a b");
  EXPECT_EQ(matchingIds(parse("<p id=a></p>"), ":root"), "?");  // the html element

  struct FragmentCase {
    std::string_view markup;
    std::string_view selector;
    std::string_view expected;
  };
  // The detached context element and html root match no p selector.
  const FragmentCase cases[] = {
      {"<p id=a></p><p id=b></p>", "p:first-child", "a"},
      {"<p id=a></p><p id=b></p>", "p:nth-child(1)", "a"},
      {"<p id=a></p><p id=b></p>", "p:first-of-type", "a"},
      {"<p id=a></p><p id=b></p>", "p:last-child", "b"},
      {"text<p id=a></p>", "p:only-child", "a"},
      {"<p id=a></p><p id=b></p>", "p:only-child", ""},
      {"<p id=a></p><p id=b></p>", "* + p", "b"},
      {"<p id=a></p><p id=b></p><p id=c></p>", "* ~ p", "b c"},
      {"<p id=a></p>", "html + p, html ~ p", ""},
  };
  // The rows are parsed as fragments, so they go through matchingIds here and not through
  // expectMatches.
  for (const FragmentCase& c : cases) {
    EXPECT_EQ(matchingIds(parseFragment(c.markup), c.selector), c.expected)
        << "markup: " << c.markup << "\nselector: " << c.selector;
  }
}

// The id is compared as one whole value and never split at spaces, so "main x" does not match
// #main.
TEST(ElementView, IdTestIsExact) {
  expectMatches({
      {"<p id=main></p>", "#main", "main"},
      {"<p id=Main></p>", "#main", ""},
      {"<p id=\"main x\"></p>", "#main", ""},
  });
}

TEST(ElementView, TreeOperations) {
  // Text and comments stand before, between and after the two paragraphs, so each step below has
  // to pass over them.
  Document document =
      buildDocument("<div id=d>text<!--c--><p id=a></p>x<p id=b></p><!--c--></div><svg:p id=s/>");
  ElementView div = elementWithId(document, "d");
  ElementView a = elementWithId(document, "a");
  ElementView b = elementWithId(document, "b");
  ElementView svg = elementWithId(document, "s");
  EXPECT_EQ(div.firstElementChild(), a);
  EXPECT_EQ(a.nextSiblingElement(), b);
  EXPECT_EQ(b.previousSiblingElement(), a);
  EXPECT_FALSE(b.nextSiblingElement());
  EXPECT_FALSE(a.previousSiblingElement());
  EXPECT_FALSE(a.firstElementChild());
  EXPECT_EQ(a.parentElement(), div);
  EXPECT_FALSE(div.parentElement());
  EXPECT_TRUE(div.isRoot());
  EXPECT_FALSE(a.isRoot());
  EXPECT_TRUE(a.isSameType(b));
  // Both elements are named p, so the type test must compare the namespace as well.
  EXPECT_FALSE(a.isSameType(svg));  // same local name, other namespace
  EXPECT_TRUE(a.isHtmlElementInHtmlDocument());
  EXPECT_FALSE(svg.isHtmlElementInHtmlDocument());

  // Detaching leaves a without a parent element, but that alone must not make it a root. The view
  // of div was made earlier and still has to reflect the change, so its first child is now b.
  document.detach(a.id());
  EXPECT_FALSE(a.parentElement());
  EXPECT_FALSE(a.isRoot());
  EXPECT_EQ(div.firstElementChild(), b);
}

TEST(ElementView, OnlyElementNodesHaveAView) {
  Document document = parse("<p id=a>x</p>");
  NodeId p = elementWithId(document, "a").id();
  // Fatal on failure, because the next line dereferences the same result.
  ASSERT_TRUE(elementView(document, p));
  EXPECT_EQ(elementView(document, p)->id(), p);
  // The first child of the paragraph is the text node x, for which no view is returned.
  EXPECT_FALSE(elementView(document, document.node(p).firstChild()));
}

}  // namespace
}  // namespace parvane::testing
