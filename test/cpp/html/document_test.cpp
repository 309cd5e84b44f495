/*
 * Checks the document tree and its atoms on small documents built by hand, without a parser.
 * Helpers make names and attributes, push nodes, and read a child list back as a vector of ids, so
 * a test can push, link, edit and compare. Pushing a node only stores it and gives back its id; it
 * joins the tree through append or insertBefore. The checks on class values and attribute order
 * need no document and build ElementData alone.
 */
#include "html/document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace parvane {
namespace {

QualifiedName htmlName(Atom local) {
  return {ns::html, local, Atom()};
}

// No namespace and no prefix: the form of name that ElementData::attribute finds.
ElementAttribute attr(Atom local, std::string value) {
  return {QualifiedName{ns::none, local, Atom()}, std::move(value)};
}

// The push comes first because recordElement takes the id it returns. The element has no parent
// until a test appends it.
NodeId pushElement(Document& doc, Atom local, std::vector<ElementAttribute> attributes = {}) {
  NodeId id = doc.pushNode(ElementNodeData{ElementData(htmlName(local), std::move(attributes))});
  doc.recordElement(id);
  return id;
}

NodeId pushText(Document& doc, std::string text) {
  return doc.pushNode(TextData{std::move(text)});
}

std::vector<NodeId> childrenOf(const Document& doc, NodeId id) {
  std::vector<NodeId> result;
  for (NodeId child : doc.children(id)) result.push_back(child);
  return result;
}

TEST(Document, FreshDocumentHoldsPlaceholderAndRoot) {
  Document doc = Document::withCapacity(32);
  EXPECT_EQ(doc.nodeCount(), 2u);
  EXPECT_TRUE(std::holds_alternative<DocumentData>(doc.node(1).data));
  // Ids 0 and 1 are taken from the start, so the first pushed node gets 2. The capacity of 32 adds
  // nothing to the count.
  EXPECT_EQ(pushText(doc, "x"), 2u);
}

TEST(Document, ClassValueStates) {
  struct Case {
    const char* value;
    ClassValue::Kind kind;
  };
  // Single is one name with no whitespace at all. A space on either side, a tab, or an empty value
  // gives Multiple.
  const Case cases[] = {
      {"a", ClassValue::Kind::Single},    {"a b", ClassValue::Kind::Multiple},
      {" a", ClassValue::Kind::Multiple}, {"a ", ClassValue::Kind::Multiple},
      {"", ClassValue::Kind::Multiple},   {"a\tb", ClassValue::Kind::Multiple},
  };
  for (const Case& c : cases) {
    ElementData element(htmlName(atoms::p), {attr(atoms::class_, c.value)});
    EXPECT_EQ(element.classValue.kind, c.kind) << '"' << c.value << '"';
    EXPECT_EQ(element.classValue.value, c.value);
    // The class lives in classValue alone, so an element with no other attribute has an empty
    // list.
    EXPECT_TRUE(element.attributes.empty());
  }
  // A missing class is Absent, unlike an empty one, which is Multiple with an empty value.
  ElementData withoutClass(htmlName(atoms::p), {attr(atoms::id, "x")});
  EXPECT_EQ(withoutClass.classValue.kind, ClassValue::Kind::Absent);
}

TEST(Document, ClassFilterHoldsEveryName) {
  ElementData element(htmlName(atoms::p), {attr(atoms::class_, " x  a y ")});
  for (const char* name : {"x", "a", "y"}) {
    std::uint64_t bits = classNameFilterBits(name);
    // Comparing with bits, not with zero, demands that the whole pattern of the name is in the
    // filter.
    EXPECT_EQ(element.classValue.filter & bits, bits) << name;
  }
}

TEST(Document, ClassAttributeIsSwapRemoved) {
  // The last attribute fills the slot of the removed class: class, id, title becomes title, id.
  ElementData first(htmlName(atoms::p),
                    {attr(atoms::class_, "c"), attr(atoms::id, "i"), attr(atoms::title, "t")});
  ASSERT_EQ(first.attributes.size(), 2u);
  EXPECT_EQ(first.attributes[0].name.local, atoms::title);
  EXPECT_EQ(first.attributes[1].name.local, atoms::id);

  ElementData middle(htmlName(atoms::p),
                     {attr(atoms::id, "i"), attr(atoms::class_, "c"), attr(atoms::title, "t")});
  ASSERT_EQ(middle.attributes.size(), 2u);
  EXPECT_EQ(middle.attributes[0].name.local, atoms::id);
  EXPECT_EQ(middle.attributes[1].name.local, atoms::title);

  // Only the first class is taken out. The second stays behind as an ordinary attribute.
  ElementData twice(htmlName(atoms::p), {attr(atoms::class_, "a"), attr(atoms::class_, "b")});
  EXPECT_EQ(twice.classValue.value, "a");
  ASSERT_EQ(twice.attributes.size(), 1u);
  EXPECT_EQ(twice.attributes[0].value, "b");
}

TEST(Document, AttributeLookupNeedsNoNamespaceAndNoPrefix) {
  AtomTable table;
  // The prefixed href stands first, so a lookup by local name alone would give "x" here.
  ElementData element(htmlName(atoms::a),
                      {{QualifiedName{ns::xlink, atoms::href, table.intern("xlink")}, "x"},
                       attr(atoms::href, "plain")});
  ASSERT_NE(element.attribute(atoms::href), nullptr);
  EXPECT_EQ(*element.attribute(atoms::href), "plain");
  EXPECT_EQ(element.attribute(atoms::rel), nullptr);
}

TEST(Document, TreeEdits) {
  Document doc = Document::withCapacity(0);
  NodeId parent = pushElement(doc, atoms::div);
  NodeId a = pushText(doc, "a"), b = pushText(doc, "b"), c = pushText(doc, "c");
  doc.append(kDocumentNode, parent);
  doc.append(parent, a);
  doc.append(parent, c);
  // The sibling comes first and the new node second: b goes in before c.
  doc.insertBefore(c, b);
  EXPECT_EQ(childrenOf(doc, parent), (std::vector<NodeId>{a, b, c}));

  doc.detach(b);
  EXPECT_EQ(childrenOf(doc, parent), (std::vector<NodeId>{a, c}));
  EXPECT_EQ(doc.node(a).nextSibling, c);
  EXPECT_EQ(doc.node(c).previousSibling, a);
  EXPECT_EQ(doc.node(b).parent, kNoNode);

  NodeId target = pushElement(doc, atoms::span);
  // b returns behind c, so the children move to the target as a, c, b.
  doc.append(parent, b);
  doc.reparentChildren(parent, target);
  EXPECT_EQ(childrenOf(doc, target), (std::vector<NodeId>{a, c, b}));
  EXPECT_EQ(doc.node(parent).firstChild, kNoNode);
  EXPECT_EQ(doc.node(parent).lastChild, kNoNode);

  // Detaching an only child must clear both end links of its parent, as no sibling takes over.
  NodeId only = pushElement(doc, atoms::p);
  NodeId child = pushText(doc, "x");
  doc.append(only, child);
  doc.detach(child);
  EXPECT_EQ(doc.node(only).firstChild, kNoNode);
  EXPECT_EQ(doc.node(only).lastChild, kNoNode);
}

TEST(Document, FirstChildTextLooksAtTheFirstChildOnly) {
  Document doc = Document::withCapacity(4);
  NodeId style = pushElement(doc, atoms::style);
  EXPECT_FALSE(doc.firstChildText(style));
  doc.append(style, doc.pushNode(CommentData{"c"}));
  doc.append(style, pushText(doc, "p{}"));
  EXPECT_FALSE(doc.firstChildText(style));

  NodeId other = pushElement(doc, atoms::style);
  doc.append(other, pushText(doc, "h1{}"));
  EXPECT_EQ(doc.firstChildText(other), "h1{}");
}

TEST(Document, StylesheetHrefsSkipLinksWithoutHref) {
  Document doc = Document::withCapacity(4);
  doc.recordLinkElement(pushElement(doc, atoms::link, {attr(atoms::href, "b.css")}));
  doc.recordLinkElement(pushElement(doc, atoms::link, {}));
  doc.recordLinkElement(pushElement(doc, atoms::link, {attr(atoms::href, "a.css")}));
  std::vector<std::string_view> hrefs;
  for (std::string_view href : doc.stylesheetHrefs()) hrefs.push_back(href);
  // The order is that of recording, not of the alphabet, and the links need no place in the tree.
  EXPECT_EQ(hrefs, (std::vector<std::string_view>{"b.css", "a.css"}));
}

TEST(Atoms, InterningGivesIdentity) {
  AtomTable table;
  // A new table already gives the predefined atom for a known name.
  EXPECT_EQ(table.intern("div"), atoms::div);
  Atom custom = table.intern("my-element");
  EXPECT_EQ(table.intern("my-element"), custom);
  EXPECT_EQ(custom.view(), "my-element");
  EXPECT_EQ(table.find("never-seen"), Atom());
  EXPECT_EQ(ns::html.view(), "http://www.w3.org/1999/xhtml");
}

}  // namespace
}  // namespace parvane
