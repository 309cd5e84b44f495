/*
 * Serializes small hand-built documents with serializeWithStyles and compares the HTML, covering
 * which style and link elements are dropped, where kept at-rules are placed, and how computed
 * declarations become a new style attribute or join an existing one. A test builds its nodes
 * first, because the StyleMap is sized from the document's node count, then files StyleItems under
 * node ids and moves the map into the serializer. The items only point at their declarations, so
 * the Declarations object that holds them has to live until serialization is done.
 */
#include "inline/emit/style_emission.h"

#include <gtest/gtest.h>

#include <deque>

#include "cpp/html/dom/hand_built_document.h"
#include "inline/sources/rule_starts.h"

namespace parvane {
namespace {

using testing::HandBuiltDocument;

// Declarations to file under elements, kept alive for the maps that view them.
class Declarations {
 public:
  // The source order is the number of declarations held after the insertion, so the first item
  // gets 1 and the second 2. Items of equal specificity are therefore ordered as they were
  // created, even across elements that share one Declarations object.
  StyleItem item(std::string_view name, std::uint32_t specificity, std::string_view value) {
    const css::Declaration& declaration =
        declarations_.emplace_back(css::Declaration{css::TokenText(name), value});
    return {&declaration, specificity, static_cast<std::uint32_t>(declarations_.size())};
  }

 private:
  // A deque, because emplace_back leaves its existing elements in place; in a vector, growth would
  // leave the pointers in earlier items dangling.
  std::deque<css::Declaration> declarations_;
};

// The style map has no entries, so no element has computed declarations to write or merge. The
// check is EXPECT_TRUE because gtest's ASSERT macros cannot be used in a function that returns a
// value.
std::string serialized(Document& document, const StyleEmissionOptions& options = {}) {
  std::string out;
  EXPECT_TRUE(serializeWithStyles(document, StyleMap(document.nodeCount(), 16), options, out).ok());
  return out;
}

// A style element goes unless data-parvane is "keep", and the SVG one goes as well, leaving its
// parent empty. A link goes only when its rel is exactly "stylesheet": the capitalized
// "Stylesheet" and the two-word "stylesheet alternate" both stay.
TEST(StyleEmission, LeavesOutStyleAndStylesheetLinks) {
  HandBuiltDocument b;
  NodeId head = b.element(kDocumentNode, "head");
  b.text(b.element(head, "style"), "p{}");
  b.text(b.element(head, "style", {{"data-parvane", "keep"}}), "a{}");
  b.text(b.element(head, "style", {{"data-parvane", "ignore"}}), "b{}");
  b.element(head, "link", {{"rel", "stylesheet"}});
  b.element(head, "link", {{"rel", "Stylesheet"}, {"href", "a.css"}});
  b.element(head, "link", {{"rel", "stylesheet alternate"}});
  NodeId svg = b.element(head, "svg", {}, ns::svg);
  b.element(svg, "style", {}, ns::svg);
  EXPECT_EQ(serialized(b.document()),
            "<head><style data-parvane=\"keep\">a{}</style>"
            "<link rel=\"Stylesheet\" href=\"a.css\"><link rel=\"stylesheet alternate\">"
            "<svg></svg></head>");

  // The same document is serialized a second time, which works only if leaving elements out of the
  // first output did not remove them from the tree.
  StyleEmissionOptions keep;
  keep.keepStyleTags = true;
  keep.keepLinkTags = true;
  std::string kept = serialized(b.document(), keep);
  EXPECT_NE(kept.find("<style>p{}</style>"), std::string::npos);
  EXPECT_NE(kept.find("<link rel=\"stylesheet\">"), std::string::npos);
}

// The rules get a style element of their own as the head's first child, ahead of the title, with
// their text unchanged down to the trailing space.
TEST(StyleEmission, KeptAtRulesOpenEveryHead) {
  HandBuiltDocument b;
  NodeId html = b.element(kDocumentNode, "html");
  NodeId head = b.element(html, "head");
  b.element(head, "title");
  std::string atRules = "@media print{p{color:red}} ";
  StyleEmissionOptions options;
  options.keptAtRules = &atRules;
  EXPECT_EQ(serialized(b.document(), options),
            "<html><head><style>@media print{p{color:red}} </style><title></title></head></html>");
  // A pointer to an empty string must act like no pointer at all: no empty style element is
  // written.
  std::string empty;
  options.keptAtRules = &empty;
  EXPECT_EQ(serialized(b.document(), options), "<html><head><title></title></head></html>");
}

// Inside a style element the HTML parser ends the text at the first "</style", in any letter case
// and even within a CSS string. Each one is written as "<\/style", which CSS reads as the same
// characters because an escaped slash is a slash. "</script>" does not end a style element and
// stays as it is.
TEST(StyleEmission, KeptAtRulesCannotCloseTheirStyleElement) {
  HandBuiltDocument b;
  b.element(kDocumentNode, "head");
  std::string atRules = "@media x{p{content:\"</style><script>1</script></STYLE\"}} ";
  StyleEmissionOptions options;
  options.keptAtRules = &atRules;
  EXPECT_EQ(serialized(b.document(), options),
            "<head><style>@media x{p{content:\"<\\/style><script>1</script><\\/STYLE\"}} "
            "</style></head>");
}

// The attribute is chosen by its local name, so xlink:style, being first, takes the computed
// color. Its "top:0" is rewritten as "top: 0" by the merge, while the second attribute keeps
// "margin:0" without the space, which shows it was not touched.
TEST(StyleEmission, OnlyTheFirstStyleAttributeIsMerged) {
  HandBuiltDocument b;
  NodeId p = b.element(kDocumentNode, "p",
                       {{"style", "top:0", ns::xlink}, {"style", "margin:0"}, {"title", "t"}});
  std::string out;
  StyleMap styles(b.document().nodeCount(), 16);
  Declarations declarations;
  styles.entryFor(p, 1).add(declarations.item("color", 1, "red"));
  ASSERT_TRUE(serializeWithStyles(b.document(), std::move(styles), {}, out).ok());
  EXPECT_EQ(out, "<p xlink:style=\"color: red;top: 0\" style=\"margin:0\" title=\"t\"></p>");
}

// A computed value without its source order, which comes from its position in the list.
struct Computed {
  std::uint32_t specificity;
  const char* value;
};

// One run of the parameterized test. The name becomes part of the gtest test name, so it may hold
// only letters, digits and underscores and must be unique.
struct StyleCase {
  const char* name;
  std::vector<std::pair<const char*, Computed>> computed;
  const char* existing;  // nullptr: no style attribute
  bool minify;
  const char* expected;
};

class StyleAttribute : public ::testing::TestWithParam<StyleCase> {};

TEST_P(StyleAttribute, IsWrittenOrMerged) {
  const StyleCase& c = GetParam();
  HandBuiltDocument b;
  std::vector<HandBuiltDocument::Attr> attributes{{"id", "x"}};
  if (c.existing) attributes.push_back({"style", c.existing});
  NodeId p = b.element(kDocumentNode, "p", attributes);
  std::string out;
  StyleMap styles(b.document().nodeCount(), 16);
  // The entry is made even when the case lists no declarations, which is how the EmptyEntry cases
  // get an entry with no items.
  ElementStyles entry = styles.entryFor(p, c.computed.size());
  // Entries are in source order as listed.
  Declarations declarations;
  for (auto [name, computed] : c.computed) {
    entry.add(declarations.item(name, computed.specificity, computed.value));
  }
  StyleEmissionOptions options;
  options.minifyCss = c.minify;
  ASSERT_TRUE(serializeWithStyles(b.document(), std::move(styles), options, out).ok());
  EXPECT_EQ(out, c.expected);
}

// A new attribute is sorted by specificity, then source order: color (10), margin (1), top (10)
// come out as margin, color, top. Unminified, it ends with a semicolon; a merged one has
// semicolons only between declarations. In a merge, computed normal declarations the attribute
// lacks go first, and important ones go last without their "!important". With color important and
// top normal against "margin: 0; color: blue", blue is dropped and the result is top, margin,
// color. An important declaration in the attribute beats an important computed one of the same
// name.
INSTANTIATE_TEST_SUITE_P(
    Cases, StyleAttribute,
    ::testing::Values(
        StyleCase{"New",
                  {{"color", {1, " red"}}},
                  nullptr,
                  false,
                  "<p id=\"x\" style=\"color: red;\"></p>"},
        StyleCase{"NewMinified",
                  {{"color", {1, " red "}}, {"margin", {1, "0"}}},
                  nullptr,
                  true,
                  "<p id=\"x\" style=\"color:red;margin:0\"></p>"},
        StyleCase{"NewSortedBySpecificity",
                  {{"color", {10, "red"}}, {"margin", {1, "0"}}, {"top", {10, "1px"}}},
                  nullptr,
                  false,
                  "<p id=\"x\" style=\"margin: 0;color: red;top: 1px;\"></p>"},
        StyleCase{"NewKeepsImportantAndReplacesQuotes",
                  {{"font-family", {1, " \"A B\", serif !important "}}},
                  nullptr,
                  false,
                  "<p id=\"x\" style=\"font-family: 'A B', serif !important;\"></p>"},
        StyleCase{"UnicodeWhiteSpaceTrimmed",
                  {{"color", {1, "\xC2\xA0\tred\xE3\x80\x80"}}},
                  nullptr,
                  true,
                  "<p id=\"x\" style=\"color:red\"></p>"},
        // A rule without declarations gives nothing to write or merge.
        StyleCase{"EmptyEntryWritesNoAttribute", {}, nullptr, false, "<p id=\"x\"></p>"},
        StyleCase{"EmptyEntryLeavesTheOwnAsWritten",
                  {},
                  "margin:0",
                  false,
                  "<p id=\"x\" style=\"margin:0\"></p>"},
        StyleCase{"AttributeWins",
                  {{"color", {1, " red"}}},
                  "color: blue",
                  false,
                  "<p id=\"x\" style=\"color: blue\"></p>"},
        StyleCase{"ImportantTakesOver",
                  {{"color", {1, " red !important"}}},
                  "color: blue",
                  false,
                  "<p id=\"x\" style=\"color: red\"></p>"},
        StyleCase{"ImportantTakesOverMinified",
                  {{"color", {1, " red !important"}}},
                  "color: blue",
                  true,
                  "<p id=\"x\" style=\"color:red\"></p>"},
        StyleCase{"AddedFirst",
                  {{"color", {1, " red"}}},
                  "margin:0;;",
                  false,
                  "<p id=\"x\" style=\"color: red;margin: 0\"></p>"},
        StyleCase{"AddedFirstMinified",
                  {{"color", {1, " red"}}},
                  "margin:0;;",
                  true,
                  "<p id=\"x\" style=\"color:red;margin:0\"></p>"},
        StyleCase{"ImportantKeepsAttributeOrder",
                  {{"color", {1, "red !important"}}, {"top", {2, "1px"}}},
                  "margin: 0; color: blue; /* c */",
                  false,
                  "<p id=\"x\" style=\"top: 1px;margin: 0;color: red\"></p>"},
        StyleCase{"NamesIgnoreAsciiCase",
                  {{"COLOR", {1, "red"}}},
                  "color: blue",
                  false,
                  "<p id=\"x\" style=\"color: blue\"></p>"},
        StyleCase{"ImportantOverridesEveryCopyInAnyCase",
                  {{"color", {1, "red !important"}}},
                  "COLOR: blue; margin: 0; color: green",
                  false,
                  "<p id=\"x\" style=\"margin: 0;color: red\"></p>"},
        StyleCase{"CustomPropertiesKeepTheirCase",
                  {{"--X", {1, "1"}}, {"--y", {1, "2 !important"}}},
                  "--x: 3; --Y: 4",
                  false,
                  "<p id=\"x\" style=\"--X: 1;--x: 3;--Y: 4;--y: 2\"></p>"},
        StyleCase{"AttributeImportantWinsOverImportant",
                  {{"color", {1, "red !important"}}, {"top", {1, "1px !important"}}},
                  "color: blue !important; color: green; Top: 0",
                  false,
                  "<p id=\"x\" style=\"color: blue !important;color: green;"
                  "top: 1px\"></p>"},
        // Written after the attribute's own shorthand, the important longhand
        // keeps winning over it.
        StyleCase{"ImportantFollowsTheAttributesShorthand",
                  {{"padding-top", {10, "5px !important"}}},
                  "padding-top: 1px; padding: 10px",
                  false,
                  "<p id=\"x\" style=\"padding: 10px;padding-top: 5px\"></p>"},
        StyleCase{"AttributeImportantShorthandStillWins",
                  {{"padding-top", {10, "5px !important"}}},
                  "padding: 10px !important",
                  true,
                  "<p id=\"x\" style=\"padding:10px !important;padding-top:5px\">"
                  "</p>"},
        // Names arrive with their CSS escapes resolved; a raw quote would end the
        // attribute and let the rest of the name become attributes of its own.
        StyleCase{"QuoteInNameCannotEndTheAttribute",
                  {{"x\" onclick=\"y", {1, "1"}}},
                  nullptr,
                  false,
                  "<p id=\"x\" style=\"x&quot; onclick=&quot;y: 1;\"></p>"},
        StyleCase{"AmpersandsReadBackUnchanged",
                  {{"content", {1, " \"&lt;\" &copy"}}},
                  nullptr,
                  true,
                  "<p id=\"x\" style=\"content:'&amp;lt;' &amp;copy\"></p>"},
        StyleCase{"MergedAmpersandsAndQuotedNames",
                  {{"a\"b", {1, "2 !important"}}, {"c\"d", {1, "3"}}},
                  "content: '&lt;'; a\\\"b: 1; c\\\"d: 4",
                  false,
                  "<p id=\"x\" style=\"content: '&amp;lt;';c&quot;d: 4;"
                  "a&quot;b: 2\"></p>"},
        StyleCase{"DoubleQuotesInValues",
                  {{"a", {1, "'a\"b'"}},
                   {"b", {1, "\"it's\""}},
                   {"c", {1, "\"x\\\"y\" 'z'"}},
                   {"d", {1, "f\\\"g"}},
                   {"e", {1, "\"open"}}},
                  nullptr,
                  true,
                  "<p id=\"x\" style=\"a:'a&quot;b';b:&quot;it's&quot;;"
                  "c:'x\\&quot;y' 'z';d:f\\&quot;g;e:'open'\"></p>"},
        StyleCase{"DoubleQuotesInMergedValues",
                  {{"color", {1, "red"}}},
                  "font-family: 'a\"b', \"C D\"",
                  false,
                  "<p id=\"x\" style=\"color: red;font-family: 'a&quot;b', "
                  "'C D'\"></p>"}),
    [](const ::testing::TestParamInfo<StyleCase>& info) { return info.param.name; });

// Without fallbacks or var() resolution the style map's items are written as they are; asked
// for fallbacks that no rule holds, or to resolve var() where there is none, the emission copies
// them into cascaded declarations first. All write the same, for new, merged and unparsed
// attributes, items in and out of cascade order, and more items than the insertion sort takes.
TEST(StyleEmission, ItemsWriteAsTheirCascadedCopies) {
  HandBuiltDocument b;
  struct Element {
    std::vector<HandBuiltDocument::Attr> attributes;
    std::vector<std::pair<const char*, Computed>> computed;
  };
  // More than the insertion sort takes, in reverse, and the first replaced by a later winner.
  std::vector<std::string> names;
  // All the names are in place before any c_str() is taken, since growth of the vector could move
  // the strings and invalidate those pointers.
  for (char letter = 'a'; letter <= 'z'; ++letter) names.emplace_back(1, letter);
  std::vector<std::pair<const char*, Computed>> many;
  // Specificity falls from 30 for "a" to 5 for "z", so cascade order is the reverse of the
  // listing; with 26 names the unsigned subtraction cannot wrap.
  for (std::uint32_t i = 0; i < names.size(); ++i) {
    many.push_back({names[i].c_str(), {30 - i, "1"}});
  }
  // Replaces the "a" of specificity 30 with one of specificity 0, moving it from last in the
  // cascade to first.
  many.push_back({names[0].c_str(), {0, "2"}});
  const Element elements[] = {
      {{{"id", "x"}}, {{"color", {1, " red"}}, {"margin", {1, "0 !important"}}}},
      {{}, {{"font-family", {10, "\"A B\", 'c\"d'"}}, {"top", {1, "&amp"}}}},
      {{{"style", "color: blue; margin: 1px"}},
       {{"color", {2, "red !important"}}, {"margin", {1, "0"}}, {"top", {3, "1px"}}}},
      {{{"style", "{{x}}"}}, {{"color", {1, "red"}}}},
      {{{"class", "c"}, {"style", "top:0"}}, {}},
      {{}, many},
  };
  std::vector<NodeId> ids;
  for (const Element& element : elements) {
    ids.push_back(b.element(kDocumentNode, "p", element.attributes));
  }
  Declarations declarations;
  // Serializing takes the map by move, so each of the six runs needs a fresh one. Every call adds
  // new declarations with higher order numbers, but their relative order is the same, so the
  // outputs stay comparable.
  auto styles = [&] {
    StyleMap map(b.document().nodeCount(), 16);
    for (std::size_t i = 0; i < ids.size(); ++i) {
      ElementStyles entry = map.entryFor(ids[i], elements[i].computed.size());
      for (auto [name, computed] : elements[i].computed) {
        StyleItem item = declarations.item(name, computed.specificity, computed.value);
        // A name already filed is overwritten in its slot without comparing specificity, so the
        // one listed later wins.
        if (StyleItem* found = entry.find(name)) {
          *found = item;
        } else {
          entry.add(item);
        }
      }
    }
    return map;
  };
  const RuleStarts noRules;
  for (bool minify : {false, true}) {
    StyleEmissionOptions asItems;
    asItems.minifyCss = minify;
    // Lets the runs get past the element whose style is "{{x}}", which does not parse and has a
    // computed color to merge.
    asItems.keepInvalidStyleAttributes = true;
    StyleEmissionOptions asCopies = asItems;
    asCopies.fallbacks = &noRules;
    StyleEmissionOptions asResolved = asItems;
    asResolved.resolveCssVariables = true;
    std::string fromItems;
    std::string fromCopies;
    std::string fromResolved;
    ASSERT_TRUE(serializeWithStyles(b.document(), styles(), asItems, fromItems).ok());
    ASSERT_TRUE(serializeWithStyles(b.document(), styles(), asCopies, fromCopies).ok());
    ASSERT_TRUE(serializeWithStyles(b.document(), styles(), asResolved, fromResolved).ok());
    EXPECT_EQ(fromItems, fromCopies);
    EXPECT_EQ(fromItems, fromResolved);
    // Equal outputs could still be wrong in the same way, so the order is pinned too: "a" (0)
    // opens the attribute, followed by "z" (5) and "y" (6).
    EXPECT_NE(fromItems.find(minify ? "\"a:2;z:1;y:1;" : "\"a: 2;z: 1;y: 1;"), std::string::npos)
        << fromItems;
  }
}

// An attribute is parsed only when there is something to merge into it. With a computed margin the
// parse error becomes the result of the whole call; with none, the same text is written back as it
// stands.
TEST(StyleEmission, MalformedStyleAttributeFailsOnlyWithStyles) {
  struct Case {
    const char* existing;
    const char* message;
  };
  const Case cases[] = {{"color", "End of input"},
                        {"@x y", "Invalid @ rule: x"},
                        {"*zoom: 1; color: red", "Unexpected token: Semicolon"}};
  for (const Case& c : cases) {
    HandBuiltDocument b;
    NodeId styled = b.element(kDocumentNode, "p", {{"style", c.existing}});
    b.element(kDocumentNode, "p", {{"style", c.existing}});
    std::string out;
    StyleMap styles(b.document().nodeCount(), 16);
    Declarations declarations;
    styles.entryFor(styled, 1).add(declarations.item("margin", 1, "0"));
    Result<void> done = serializeWithStyles(b.document(), std::move(styles), {}, out);
    ASSERT_FALSE(done.ok()) << c.existing;
    EXPECT_EQ(done.error().display(), c.message);

    HandBuiltDocument unstyled;
    unstyled.element(kDocumentNode, "p", {{"style", c.existing}});
    // Plain concatenation gives the right text because no case holds a double quote or an
    // ampersand, which would be escaped.
    std::string expected = std::string("<p style=\"") + c.existing + "\"></p>";
    EXPECT_EQ(serialized(unstyled.document()), expected);
  }
}

TEST(StyleEmission, IgnoredElementsKeepTheirStyleAttribute) {
  HandBuiltDocument b;
  NodeId p = b.element(kDocumentNode, "p", {{"style", "color"}, {"data-parvane", "ignore"}});
  StyleSources sources;
  // The document is built by hand, so the element is reported to the sources here, after its
  // attributes are set, for data-parvane="ignore" to be seen.
  sources.elementCreated(b.document(), p);
  std::string out;
  StyleMap styles(b.document().nodeCount(), 16);
  Declarations declarations;
  // The element does have a computed declaration, and its "color" attribute would fail to parse in
  // a merge, so a successful result shows that no merge was tried.
  styles.entryFor(p, 1).add(declarations.item("color", 1, "red"));
  StyleEmissionOptions options;
  options.sources = &sources;
  ASSERT_TRUE(serializeWithStyles(b.document(), std::move(styles), options, out).ok());
  EXPECT_EQ(out, "<p style=\"color\" data-parvane=\"ignore\"></p>");
}

}  // namespace
}  // namespace parvane
