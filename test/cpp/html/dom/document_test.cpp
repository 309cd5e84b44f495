/*
 * Checks a document that keeps its own copy of the texts and attribute values it is given, so
 * callers may pass views that die after the call. The short tests push nodes, link them and
 * compare child lists and links. storedElement overwrites its inputs after the push, so the checks
 * on values also show that nothing stored still refers to them. The long tests apply many text
 * appends or attribute additions to the document and to plain strings or lists in step, and take
 * copies on the way that later growth must leave alone.
 */
#include "html/dom/document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace parvane {
namespace {

QualifiedName htmlName(Atom local) {
  return {ns::html, local, Atom()};
}

// The attribute holds a view, so the characters must live until the push has returned.
ElementAttribute attr(Atom local, std::string_view value) {
  return {QualifiedName{ns::none, local, Atom()}, value};
}

// The element is stored and recorded but has no parent until a test appends it.
NodeId pushElement(Document& doc, Atom local, std::vector<ElementAttribute> attributes = {}) {
  NodeId id = doc.pushElement(htmlName(local), attributes);
  doc.recordElement(id);
  return id;
}

// The element as stored, made from attributes whose values die with the call.
const ElementData& storedElement(Document& doc, Atom local,
                                 std::vector<ElementAttribute> attributes) {
  std::vector<std::string> values;
  for (ElementAttribute& attribute : attributes) values.emplace_back(attribute.value);
  // The views are set in a second loop because values can reallocate while it grows, which would
  // leave views of short strings taken earlier dangling.
  for (std::size_t i = 0; i < attributes.size(); ++i) attributes[i].value = values[i];
  NodeId id = pushElement(doc, local, attributes);
  // Overwrites the characters at the same length, so an element that still pointed at them would
  // read question marks and fail the comparison of its value.
  for (std::string& value : values) value.assign(value.size(), '?');
  // The reference leads into the document's storage and must not outlive doc.
  return doc.node(id).asElement()->element;
}

NodeId pushText(Document& doc, std::string_view text) {
  return doc.pushText(text);
}

std::vector<NodeId> childrenOf(const Document& doc, NodeId id) {
  std::vector<NodeId> result;
  for (NodeId child : doc.children(id)) result.push_back(child);
  return result;
}

TEST(Document, FreshDocumentHoldsPlaceholderAndRoot) {
  Document doc = Document::withCapacity(32);
  EXPECT_EQ(doc.nodeCount(), 2u);
  EXPECT_TRUE(doc.node(1).isDocument());
  // The placeholder and the root hold ids 0 and 1, so the first pushed node gets 2.
  EXPECT_EQ(pushText(doc, "x"), 2u);
}

TEST(Document, ClassValueStates) {
  struct Case {
    const char* value;
    ClassValue::Kind kind;
  };
  // Whitespace anywhere, or an empty value, gives Multiple; only the bare "a" is Single.
  const Case cases[] = {
      {"a", ClassValue::Kind::Single},    {"a b", ClassValue::Kind::Multiple},
      {" a", ClassValue::Kind::Multiple}, {"a ", ClassValue::Kind::Multiple},
      {"", ClassValue::Kind::Multiple},   {"a\tb", ClassValue::Kind::Multiple},
  };
  Document doc = Document::withCapacity(8);
  for (const Case& c : cases) {
    const ElementData& element = storedElement(doc, atoms::p, {attr(atoms::class_, c.value)});
    EXPECT_EQ(element.classValue.kind, c.kind) << '"' << c.value << '"';
    EXPECT_EQ(element.classAttributeValue(), c.value);
    EXPECT_TRUE(element.attributes.empty());
  }
  // Having no class attribute is its own state, apart from class="", which is Multiple.
  const ElementData& withoutClass = storedElement(doc, atoms::p, {attr(atoms::id, "x")});
  EXPECT_EQ(withoutClass.classValue.kind, ClassValue::Kind::Absent);
}

TEST(Document, ClassFilterHoldsEveryName) {
  Document doc = Document::withCapacity(1);
  // The outer and doubled spaces must not hide a name from the filter.
  const ElementData& element = storedElement(doc, atoms::p, {attr(atoms::class_, " x  a y ")});
  for (const char* name : {"x", "a", "y"}) {
    std::uint64_t bits = classNameFilterBits(name);
    EXPECT_EQ(element.classValue.filter & bits, bits) << name;
  }
}

TEST(Document, ClassAttributeIsSwapRemoved) {
  Document doc = Document::withCapacity(3);
  // Taking out the class moves the last attribute into its slot, so title comes before id.
  const ElementData& first = storedElement(
      doc, atoms::p, {attr(atoms::class_, "c"), attr(atoms::id, "i"), attr(atoms::title, "t")});
  ASSERT_EQ(first.attributes.size(), 2u);
  EXPECT_EQ(first.attributes[0].name.local, atoms::title);
  EXPECT_EQ(first.attributes[1].name.local, atoms::id);

  // Here the last attribute fills slot 1, so the order reads id, title as before.
  const ElementData& middle = storedElement(
      doc, atoms::p, {attr(atoms::id, "i"), attr(atoms::class_, "c"), attr(atoms::title, "t")});
  ASSERT_EQ(middle.attributes.size(), 2u);
  EXPECT_EQ(middle.attributes[0].name.local, atoms::id);
  EXPECT_EQ(middle.attributes[1].name.local, atoms::title);

  // The first class wins, and the second remains in the list as a plain attribute with value "b".
  const ElementData& twice =
      storedElement(doc, atoms::p, {attr(atoms::class_, "a"), attr(atoms::class_, "b")});
  EXPECT_EQ(twice.classAttributeValue(), "a");
  ASSERT_EQ(twice.attributes.size(), 1u);
  EXPECT_EQ(twice.attributes[0].value, "b");
}

TEST(Document, AttributeLookupNeedsNoNamespaceAndNoPrefix) {
  Document doc = Document::withCapacity(1);
  // The namespaced href is listed first to show that the lookup passes over it and goes on to the
  // plain one.
  const ElementData& element =
      storedElement(doc, atoms::a,
                    {{QualifiedName{ns::xlink, atoms::href, doc.atoms().intern("xlink")}, "x"},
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
  doc.insertBefore(c, b);
  EXPECT_EQ(childrenOf(doc, parent), (std::vector<NodeId>{a, b, c}));

  // Taking out a middle child must join its neighbours in both directions and clear its own parent
  // link.
  doc.detach(b);
  EXPECT_EQ(childrenOf(doc, parent), (std::vector<NodeId>{a, c}));
  EXPECT_EQ(doc.node(a).nextSibling, c);
  EXPECT_EQ(doc.node(c).previousSibling, a);
  EXPECT_EQ(doc.node(b).parent, kNoNode);

  NodeId target = pushElement(doc, atoms::span);
  doc.append(parent, b);
  // The children keep their order a, c, b under the target, and both end links of the old parent
  // are cleared.
  doc.reparentChildren(parent, target);
  EXPECT_EQ(childrenOf(doc, target), (std::vector<NodeId>{a, c, b}));
  EXPECT_EQ(doc.node(parent).firstChild(), kNoNode);
  EXPECT_EQ(doc.node(parent).lastChild(), kNoNode);

  NodeId only = pushElement(doc, atoms::p);
  NodeId child = pushText(doc, "x");
  doc.append(only, child);
  doc.detach(child);
  EXPECT_EQ(doc.node(only).firstChild(), kNoNode);
  EXPECT_EQ(doc.node(only).lastChild(), kNoNode);
}

TEST(Document, FirstChildTextLooksAtTheFirstChildOnly) {
  Document doc = Document::withCapacity(4);
  NodeId style = pushElement(doc, atoms::style);
  // Nothing is found for an element without children, nor below for one whose first child is a
  // comment, even with a text right behind it.
  EXPECT_FALSE(doc.firstChildText(style));
  doc.append(style, doc.pushComment("c"));
  doc.append(style, pushText(doc, "p{}"));
  EXPECT_FALSE(doc.firstChildText(style));

  NodeId other = pushElement(doc, atoms::style);
  doc.append(other, pushText(doc, "h1{}"));
  EXPECT_EQ(doc.firstChildText(other), "h1{}");
}

// Texts grown by appends, in place at the end of the arena, into the room a moved text keeps and
// by moving, among other allocations and copies that share a text: each must read as the same
// appends to a plain string.
TEST(Document, AppendedTextsReadAsPlainStrings) {
  Document doc = Document::withCapacity(0);
  std::vector<NodeId> texts;
  std::vector<std::string> expected;
  // A fixed start makes each run take the same steps, so a failure can be repeated.
  std::uint32_t state = 7;
  auto next = [&](std::uint32_t bound) {
    // Unsigned arithmetic wraps by definition. The shift drops the low bits, which repeat with
    // short periods in a generator of this kind; the result lies in 0 to bound - 1.
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % bound;
  };
  for (int step = 0; step < 20000; ++step) {
    // About one piece in fifty has 6000 bytes and the others 0 to 39, so empty pieces occur too.
    std::size_t length = next(50) == 0 ? 6000 : next(40);
    // Halfway through, one piece is a byte longer than the largest chunk.
    if (step == 10000) length = DocumentArena::kLargestChunk + 1;
    // The letter changes with each step, so pieces that overlap or land in the wrong place show up
    // in the comparison.
    std::string piece(length, static_cast<char>('a' + step % 26));
    // The first step must push a text, since copies and appends need one to work on. Later, 4 and
    // 5 both reach the default, which gives appends to a random text two chances in six.
    switch (texts.empty() ? 0 : next(6)) {
      case 0:
        texts.push_back(pushText(doc, piece));
        expected.push_back(piece);
        break;
      case 1: {
        std::size_t original = next(static_cast<std::uint32_t>(texts.size()));
        // The copy enters the list as a text of its own. Later appends may hit it or its original,
        // and neither may show in the other.
        texts.push_back(doc.pushCopy(texts[original]));
        expected.push_back(expected[original]);
        break;
      }
      case 2:
        // Takes up room between texts and adds nothing to the expected strings.
        pushElement(doc, atoms::p, {attr(atoms::title, piece)});
        break;
      case 3:
        // Favours the newest entry, so the same text often grows several times in a row.
        doc.appendText(texts.back(), piece);
        expected.back() += piece;
        break;
      default: {
        std::size_t target = next(static_cast<std::uint32_t>(texts.size()));
        doc.appendText(texts[target], piece);
        expected[target] += piece;
      }
    }
  }
  // Comparing after all steps also catches an early text that a later append damaged.
  for (std::size_t i = 0; i < texts.size(); ++i) {
    ASSERT_EQ(doc.node(texts[i]).asText()->text, expected[i]) << "text " << i;
  }
}

TEST(Document, AddedAttributesLeaveCopiesAsTheyWere) {
  struct Case {
    std::vector<ElementAttribute> made;
    std::vector<ElementAttribute> added;
    std::vector<std::string_view> list;  // local names, in order
    std::string_view classValue;         // empty when absent
  };
  // In the second case "c" is already the class, so "d" is dropped and only title is added. In the
  // third there is no class yet, so "d" is taken and the "e" after it is dropped.
  const Case cases[] = {
      {{attr(atoms::id, "a")},
       {attr(atoms::id, "b"), attr(atoms::title, "t")},
       {"id", "title"},
       ""},
      {{attr(atoms::class_, "c"), attr(atoms::id, "a")},
       {attr(atoms::class_, "d"), attr(atoms::title, "t")},
       {"id", "title"},
       "c"},
      {{attr(atoms::id, "a")}, {attr(atoms::class_, "d"), attr(atoms::class_, "e")}, {"id"}, "d"},
      {{attr(atoms::id, "a")}, {attr(atoms::id, "b")}, {"id"}, ""},
  };
  for (const Case& c : cases) {
    Document doc = Document::withCapacity(2);
    NodeId element = pushElement(doc, atoms::body, c.made);
    // The copy is made before the addition, which must then reach the element alone.
    NodeId copy = doc.pushCopy(element);
    std::vector<ElementAttribute> before(
        doc.node(copy).asElement()->element.attributesWithClass().begin(),
        doc.node(copy).asElement()->element.attributesWithClass().end());
    doc.addMissingAttributes(element, c.added);

    const ElementData& grown = doc.node(element).asElement()->element;
    std::vector<std::string_view> names;
    for (const ElementAttribute& attribute : grown.attributes) {
      names.push_back(attribute.name.local.view());
    }
    EXPECT_EQ(names, c.list);
    EXPECT_EQ(grown.classAttributeValue(), c.classValue);
    if (!c.classValue.empty()) {
      // The class entry comes first in attributesWithClass; without a class there is no such entry
      // to check.
      EXPECT_EQ(grown.attributesWithClass().front().value, c.classValue);
    }
    std::span<const ElementAttribute> after =
        doc.node(copy).asElement()->element.attributesWithClass();
    // Equal sizes are asserted first because the loop indexes both lists.
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
      EXPECT_EQ(after[i].name, before[i].name);
      EXPECT_EQ(after[i].value, before[i].value);
    }
  }
}

// Repeated start tags growing one element's attributes, against a plain list that adds each
// missing name in turn, with copies taken on the way that must keep what they had.
TEST(Document, AttributesGrownManyTimesReadAsAPlainList) {
  Document doc = Document::withCapacity(0);
  std::vector<std::string> names;
  // The 300 tags use 200 names: from i = 200 on, a0 to a99 come again and must change nothing, so
  // a0 keeps "v0" and never gets "v200".
  for (int i = 0; i < 300; ++i) names.push_back("a" + std::to_string(i % 200));
  NodeId body = pushElement(doc, atoms::body, {attr(atoms::id, "first")});
  std::vector<std::pair<std::string, std::string>> expected = {{"id", "first"}};
  std::string expectedClass;
  std::vector<std::pair<NodeId, std::vector<std::pair<std::string, std::string>>>> copies;
  // Makes owned strings, so a list taken earlier does not depend on the document. The class is not
  // among these attributes.
  auto listOf = [&](NodeId id) {
    std::vector<std::pair<std::string, std::string>> list;
    for (const ElementAttribute& attribute : doc.node(id).asElement()->element.attributes) {
      list.emplace_back(attribute.name.local.view(), attribute.value);
    }
    return list;
  };
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::string value = "v" + std::to_string(i);
    std::vector<ElementAttribute> tag = {
        {QualifiedName{ns::none, doc.atoms().intern(names[i]), Atom()}, value}};
    // The class of round 150 is the first and stays; the one of round 250 finds it there and is
    // dropped, so expectedClass is set only once.
    if (i == 150) tag.push_back(attr(atoms::class_, "late"));
    if (i == 250) tag.push_back(attr(atoms::class_, "later"));
    doc.addMissingAttributes(body, tag);
    bool present = std::any_of(expected.begin(), expected.end(),
                               [&](const auto& entry) { return entry.first == names[i]; });
    if (!present) expected.emplace_back(names[i], value);
    if (i == 150) expectedClass = "late";
    ASSERT_EQ(listOf(body), expected) << "after tag " << i;
    ASSERT_EQ(doc.node(body).asElement()->element.classAttributeValue(), expectedClass);
    // Copies are taken at 0, 37, 74 and so on up to 296, each stored with the list expected at
    // that moment.
    if (i % 37 == 0) copies.emplace_back(doc.pushCopy(body), expected);
  }
  // Checked only at the end, after the element has grown past each copy.
  for (const auto& [copy, list] : copies) EXPECT_EQ(listOf(copy), list) << "copy " << copy;
}

TEST(Atoms, InterningGivesIdentity) {
  AtomTable table;
  EXPECT_EQ(table.intern("div"), atoms::div);
  // Interning the same characters twice must give equal atoms, whose view returns the text.
  Atom custom = table.intern("my-element");
  EXPECT_EQ(table.intern("my-element"), custom);
  EXPECT_EQ(custom.view(), "my-element");
  EXPECT_EQ(table.find("never-seen"), Atom());
  EXPECT_EQ(ns::html.view(), "http://www.w3.org/1999/xhtml");
}

}  // namespace
}  // namespace parvane
