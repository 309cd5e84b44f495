// The memoising matcher and the element index against the straightforward matcher, on many small
// generated documents and selectors.
#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "css/stylesheet.h"
#include "html/parser.h"
#include "inline/sources/compiled_rules.h"
#include "match/selection.h"
#include "selectors/parser.h"
#include "selectors/reference_matcher.h"
#include "test_document.h"

namespace parvane::testing {
namespace {

class Generator {
 public:
  explicit Generator(unsigned seed) : random_(seed) {}

  // A forest of up to about 30 elements, a few levels deep, with ids e0, e1, ... in creation
  // order, a class or two from a small set, and now and then text or a comment between them.
  std::string markup() {
    std::string out;
    elementCount_ = 0;
    int budget = 5 + pick(25);
    while (budget > 0) appendElement(out, 0, budget);
    return out;
  }

  // A complex selector of up to four compounds over the same names.
  std::string selector(int depth = 0) {
    std::string out = compound(depth);
    int more = pick(4);
    static const char* combinators[] = {" ", " > ", " + ", " ~ "};
    for (int i = 0; i < more; ++i) out += combinators[pick(4)] + compound(depth);
    return out;
  }

  int elementCount() const { return elementCount_; }
  int pick(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random_); }

 private:
  void appendElement(std::string& out, int depth, int& budget) {
    static const char* names[] = {"div", "p", "span", "a", "li"};
    static const char* classes[] = {"a", "b", "c", "a b", "b c"};
    std::string name = names[pick(5)];
    out += "<" + name + " id=e" + std::to_string(elementCount_++);
    if (pick(3) > 0) out += std::string(" class=\"") + classes[pick(5)] + "\"";
    if (pick(4) == 0) out += " lang=en";
    out += ">";
    --budget;
    if (pick(4) == 0) out += pick(2) ? "text" : "<!--c-->";
    int children = depth < 4 ? pick(4) : 0;
    for (int i = 0; i < children && budget > 0; ++i) appendElement(out, depth + 1, budget);
    out += "</" + name + ">";
  }

  std::string compound(int depth) {
    static const char* types[] = {"div", "p", "span", "a", "li", "*"};
    std::string out;
    if (pick(2)) out += types[pick(6)];
    int parts = 1 + pick(2);
    for (int i = 0; i < parts; ++i) out += simple(depth);
    return out;
  }

  std::string simple(int depth) {
    switch (pick(depth < 2 ? 12 : 7)) {
      case 0:
      case 1:
        return std::string(".") + "abc"[pick(3)];
      case 2:
        return "#e" + std::to_string(pick(std::max(1, elementCount_)));
      case 3:
        return pick(2) ? "[lang]" : ":root";
      case 4:
        return ":first-child";
      case 5:
        return ":nth-child(2n+1)";
      case 6:
        return ":last-of-type";
      case 7:
        return ":not(" + selector(depth + 1) + ")";
      case 8:
        return ":is(" + selector(depth + 1) + ", " + selector(depth + 1) + ")";
      case 9:
        return ":nth-child(" + std::to_string(1 + pick(2)) + "n of " + selector(depth + 1) + ")";
      default: {
        // :has() takes no :has(), so its argument is built one level short of the limit.
        static const char* leading[] = {"", "> ", "+ ", "~ "};
        return std::string(":has(") + leading[pick(4)] + selector(2) + ")";
      }
    }
  }

  std::mt19937 random_;
  int elementCount_ = 0;
};

// The elements the straightforward matcher finds, in element-list order.
std::vector<NodeId> referenceMatches(const Document& document,
                                     const selectors::SelectorList& list) {
  selectors::MatchCaches caches;
  std::vector<NodeId> found;
  for (NodeId id : document.elements()) {
    ElementView element = *elementView(document, id);
    selectors::MatchingContext context{caches};
    if (document.quirksMode()) {
      context.classAndIdCase = selectors::CaseSensitivity::AsciiCaseInsensitive;
    }
    if (selectors::reference::matchesAnySelector(list, element, context)) found.push_back(id);
  }
  return found;
}

std::vector<NodeId> selectionMatches(const Document& document, selectors::SelectorList list,
                                     SelectionCaches& caches) {
  Selection selection = select(document, std::move(list), caches);
  std::vector<NodeId> found;
  while (std::optional<ElementView> element = selection.next()) found.push_back(element->id());
  return found;
}

// What the selectors of one stylesheet match when the index files only the keys the sheet's
// selectors look up, as an inline call selects: each rule's matches, rule after rule.
std::vector<std::vector<NodeId>> stylesheetMatches(const Document& document,
                                                   const std::vector<CompiledSelector>& compiled,
                                                   const IndexKeys& keys) {
  SelectionCaches caches;
  caches.indexKeys.push_back(&keys);
  std::vector<std::vector<NodeId>> found;
  for (const CompiledSelector& entry : compiled) {
    if (entry.error) continue;
    std::vector<NodeId>& matches = found.emplace_back();
    auto collect = [&](Selection& selection) {
      while (std::optional<NodeId> id = selection.nextId()) matches.push_back(*id);
    };
    if (!entry.needsDocumentNames) {
      Selection selection(document, entry.selectors, entry.memoRows, caches);
      collect(selection);
      continue;
    }
    Selection selection = select(
        document, selectors::parseSelectorList(entry.text, document.atoms()).value(), caches);
    collect(selection);
  }
  return found;
}

// The straightforward matcher's answers for the same rules.
std::vector<std::vector<NodeId>> referenceStylesheetMatches(
    const Document& document, const std::vector<CompiledSelector>& compiled) {
  std::vector<std::vector<NodeId>> found;
  for (const CompiledSelector& entry : compiled) {
    if (entry.error) continue;
    found.push_back(referenceMatches(
        document, selectors::parseSelectorList(entry.text, document.atoms()).value()));
  }
  return found;
}

// Moves one element before another so that the element list no longer follows tree order, and
// detaches a third: the selection still visits both in the element list's order.
void rearrange(Document& document, Generator& generator) {
  const std::vector<NodeId>& elements = document.elements();
  if (elements.size() < 3) return;
  NodeId moved = elements[generator.pick(static_cast<int>(elements.size()))];
  NodeId before = elements[generator.pick(static_cast<int>(elements.size()))];
  bool beforeIsInsideMoved = false;
  for (NodeId up = before; up != kNoNode; up = document.node(up).parent) {
    beforeIsInsideMoved |= up == moved;
  }
  if (!beforeIsInsideMoved) document.insertBefore(before, moved);
  document.detach(elements[generator.pick(static_cast<int>(elements.size()))]);
}

TEST(ReferenceComparison, GeneratedDocumentsAndSelectorsMatchTheSameElements) {
  Generator generator(20240611);
  int compared = 0;
  for (int round = 0; round < 400; ++round) {
    std::string markup = generator.markup();
    Document document = buildDocument(markup);
    if (round % 4 == 3) rearrange(document, generator);
    // One set of caches for all selectors of a document, as an inline call shares them. Some
    // rounds forget what is filed per :has() and `of S` argument between selections, as a
    // selection does once there is too much of it.
    SelectionCaches caches;
    const bool forgetting = round % 5 == 4;
    for (int i = 0; i < 25; ++i) {
      if (forgetting) caches.match.limitArgumentCaches(document.nodeCount(), 0);
      std::string text = generator.selector();
      if (generator.pick(5) == 0) text += ", " + generator.selector();
      auto compiled = selectors::parseSelectorList(text, document.atoms());
      if (!compiled) continue;
      std::vector<NodeId> expected = referenceMatches(document, compiled.value());
      EXPECT_EQ(selectionMatches(document, std::move(compiled).value(), caches), expected)
          << "selector: " << text << "\ndocument: " << markup;
      ++compared;
    }
  }
  EXPECT_GT(compared, 5000) << "the generator should produce mostly valid selectors";
}

TEST(ReferenceComparison, ArgumentCachesAreForgottenOnlyPastTheirLimit) {
  selectors::MatchCaches caches;
  caches.hasResults(":has(a)").set(3, 1);
  caches.nthOfIndices("p", false).set(3, 2);
  caches.limitArgumentCaches(10, 20);  // two tables of 10 nodes: within the limit
  EXPECT_EQ(caches.hasResults(":has(a)").get(3), 1u);
  EXPECT_EQ(caches.nthOfIndices("p", false).get(3), 2u);
  caches.limitArgumentCaches(10, 19);
  EXPECT_EQ(caches.hasResults(":has(a)").get(3), 0u);
  EXPECT_EQ(caches.nthOfIndices("p", false).get(3), 0u);
}

// Replaces every whole occurrence of `name` (not part of a longer name) by `replacement`.
std::string renamed(std::string text, std::string_view name, std::string_view replacement) {
  auto isNameChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; };
  std::size_t from = 0;
  for (std::size_t at; (at = text.find(name, from)) != std::string::npos;) {
    bool whole = (at == 0 || !isNameChar(text[at - 1])) &&
                 (at + name.size() == text.size() || !isNameChar(text[at + name.size()]));
    if (!whole) {
      from = at + 1;
      continue;
    }
    text.replace(at, name.size(), replacement);
    from = at + replacement.size();
  }
  return text;
}

// A rule's selector is compiled before any document is seen, knowing only the static names. When
// it names nothing else, it must match what its text compiled against the document's names
// matches; otherwise it is flagged for compiling again. Some rounds give a span and the lang
// attribute custom names, in the document and the selectors or in the selectors alone.
TEST(ReferenceComparison, SelectorsCompiledAheadOfTheDocumentMatchTheSameElements) {
  Generator generator(20250302);
  for (int round = 0; round < 300; ++round) {
    int variant = round % 3;
    std::string markup = generator.markup();
    if (variant == 1) markup = renamed(renamed(markup, "span", "x-span"), "lang", "data-lang");
    Document document = buildDocument(markup);
    SelectionCaches caches;
    for (int i = 0; i < 20; ++i) {
      std::string text = generator.selector();
      if (variant != 0) text = renamed(renamed(text, "span", "x-span"), "lang", "data-lang");
      // The parse views the text.
      const std::string rule = text + " { a: b }";
      css::ParsedStylesheet sheet = css::parseStylesheet(rule, {});
      std::vector<CompiledSelector> compiled = compileRuleSelectors(sheet);
      auto own = selectors::parseSelectorList(text, document.atoms());
      ASSERT_EQ(compiled.size(), own ? 1u : 0u) << text;
      if (!own) continue;
      bool custom =
          text.find("x-span") != std::string::npos || text.find("data-lang") != std::string::npos;
      ASSERT_EQ(compiled.front().needsDocumentNames, custom) << text;
      if (custom) continue;
      Selection selection(document, compiled.front().selectors, compiled.front().memoRows, caches);
      std::vector<NodeId> found;
      while (std::optional<ElementView> element = selection.next()) found.push_back(element->id());
      EXPECT_EQ(found, referenceMatches(document, own.value()))
          << "selector: " << text << "\ndocument: " << markup;
    }
  }
}

// Deep and wide documents where every chain is long: the memo settles chains that many elements
// share, and each answer must still be the one a fresh walk gives.
TEST(ReferenceComparison, LongChainsMatchTheSameElements) {
  std::string deep;
  for (int i = 0; i < 60; ++i) {
    deep += "<div id=e" + std::to_string(i) + (i % 7 == 3 ? " class=n>" : ">");
  }
  for (int i = 0; i < 60; ++i) deep += "</div>";
  std::string wide = "<div id=w>";
  for (int i = 0; i < 60; ++i) {
    wide += std::string(i % 9 == 4 ? "<span" : "<p") + " id=s" + std::to_string(i) +
            (i % 11 == 5 ? " class=n>" : ">") + "</x>";
  }
  wide += "</div>";
  const char* selectors[] = {
      "div div",          ".n div",          ".n div div",
      ".n > div div",     "div .n ~ div",    ".n ~ p",
      "p ~ span ~ p",     "span + p ~ .n",   ".n ~ * + p",
      "p:has(~ span)",    "div:has(.n)",     "div:has(> .n)",
      ":has(+ .n)",       ":has(.n div)",    ":has(~ .n + p)",
      ":not(.n div) div", ":is(.n ~ p) ~ p", "p:nth-child(2n of .n ~ p)",
  };
  for (const std::string& markup : {deep, wide}) {
    Document document = buildDocument(markup);
    SelectionCaches caches;
    for (const char* text : selectors) {
      selectors::SelectorList list = selectors::parseSelectorList(text, document.atoms()).value();
      std::vector<NodeId> expected = referenceMatches(document, list);
      EXPECT_EQ(selectionMatches(document, std::move(list), caches), expected) << text;
    }
  }
}

// One stylesheet of generated selectors per document, selected as an inline call selects: the
// index files only the sheet's keys, and the ancestor paths are worked out on the same pass. Some
// rounds write one class in capitals in the document alone, and some are in quirks mode, where
// class and id selectors ignore ASCII case.
TEST(ReferenceComparison, StylesheetSelectorsMatchTheSameElementsWithOnlyTheirKeysFiled) {
  Generator generator(20251221);
  for (int round = 0; round < 200; ++round) {
    std::string markup = generator.markup();
    if (round % 2 == 1) markup = renamed(markup, "b", "B");
    Document document = buildDocument(markup);
    document.setQuirksMode(round % 4 >= 2);
    // The ancestor paths are worked out in element-list order, which then no longer follows the
    // tree.
    if (round % 3 == 2) rearrange(document, generator);
    std::string css;
    for (int i = 0; i < 20; ++i) {
      std::string text = generator.selector();
      if (generator.pick(5) == 0) text += ", " + generator.selector();
      css += text + " { a: b }\n";
    }
    // The parse views the text.
    css::ParsedStylesheet sheet = css::parseStylesheet(css, {});
    std::vector<CompiledSelector> compiled = compileRuleSelectors(sheet);
    IndexKeys keys = indexKeysOf(compiled);
    EXPECT_EQ(stylesheetMatches(document, compiled, keys),
              referenceStylesheetMatches(document, compiled))
        << "stylesheet:\n"
        << css << "document: " << markup << "\nquirks: " << document.quirksMode();
  }
}

// Selects a stylesheet of the selectors, one rule each, in the markup parsed as a whole document
// with and without a doctype: each rule matches what the straightforward matcher finds, both with
// only the sheet's keys filed, as an inline call selects, and with every key filed.
void expectSameMatchesInEveryDocumentMode(const std::string& markup,
                                          std::span<const char* const> selectors) {
  for (bool quirks : {false, true}) {
    Document document =
        parseHtml((quirks ? "" : "<!DOCTYPE html>") + markup, 0, ParseMode::WholeDocument);
    ASSERT_EQ(document.quirksMode(), quirks);
    std::string css;
    for (const char* text : selectors) css += std::string(text) + " { a: b }\n";
    css::ParsedStylesheet sheet = css::parseStylesheet(css, {});
    std::vector<CompiledSelector> compiled = compileRuleSelectors(sheet);
    IndexKeys keys = indexKeysOf(compiled);
    std::vector<std::vector<NodeId>> found = stylesheetMatches(document, compiled, keys);
    std::vector<std::vector<NodeId>> expected = referenceStylesheetMatches(document, compiled);
    ASSERT_EQ(found.size(), expected.size());
    std::size_t rule = 0;
    for (const CompiledSelector& entry : compiled) {
      if (entry.error) continue;
      EXPECT_EQ(found[rule], expected[rule]) << entry.text << " quirks: " << quirks;
      // With every key of the document filed, as a selection without the call's keys files them.
      SelectionCaches everyKey;
      EXPECT_EQ(selectionMatches(document,
                                 selectors::parseSelectorList(entry.text, document.atoms()).value(),
                                 everyKey),
                expected[rule])
          << entry.text << " quirks: " << quirks;
      ++rule;
    }
  }
}

// Documents where the index list of a lone id, class or type selector could be taken for its
// matches wrongly: names that differ only in case, in both document modes; a class written twice
// or between every kind of whitespace; foreign elements whose names keep capitals, beside HTML
// elements of the lowercased name; lists that mix such selectors with ones that need matching.
TEST(ReferenceComparison, LoneKeySelectorsMatchTheSameElementsInEveryDocumentMode) {
  const std::string markup =
      "<div id=Main class='Box box\tbox\fwide\nbox'><p class='a A a'>x</p><P id=main class=BOX></P>"
      "<svg id=pic><linearGradient id=g class=Box /><foreignObject><p class=wide></p>"
      "</foreignObject><rect class='a\ra' /></svg><lineargradient class=box></lineargradient>"
      "<math><mi class=A></mi></math></div>";
  const char* selectors[] = {
      ".box",
      ".Box",
      ".BOX",
      "#main",
      "#Main",
      "#MAIN",
      ".a",
      ".A",
      ".wide",
      "p",
      "P",
      "svg",
      "SVG",
      "rect",
      "linearGradient",
      "lineargradient",
      "foreignObject",
      "foreignobject",
      "mi",
      "#g",
      ".box, #main",
      ".a, p",
      ".A, .a",
      ".box, p .a",
      "div > .wide",
      ".missing",
      "#missing",
      "nosuch",
      "*",
      ".box.wide",
      "p.a",
      "svg|rect",
      "*|rect",
      "|rect",
      "#main, .missing",
      ":root",
      "html:root",
      "div:root",
      ":root.box",
      ":root, p",
      ":not(:root)",
      ":is(:root)",
  };
  expectSameMatchesInEveryDocumentMode(markup, selectors);
}

// An element moved under elements created after it comes before its new ancestors in the element
// list, so the pass that works out the ancestor paths in list order meets it first; its child's
// selectors ask the moved element's path.
TEST(ReferenceComparison, ElementsMovedUnderLaterElementsKeepTheirNewAncestors) {
  Document document = buildDocument(
      "<p id=moved class=x><i id=leaf></i></p><div id=outer class=m><section id=inner "
      "class=n><span id=anchor>"
      "</span></section></div>");
  auto idOf = [&](std::string_view id) {
    for (NodeId element : document.elements()) {
      if (const std::string_view* value =
              elementView(document, element)->element().attribute(atoms::id);
          value && *value == id) {
        return element;
      }
    }
    return kNoNode;
  };
  document.insertBefore(idOf("anchor"), idOf("moved"));
  const std::string css =
      ".m i { a: b } .n > .x > i { a: b } div section p i { a: b } .m .n i { a: b }";
  css::ParsedStylesheet sheet = css::parseStylesheet(css, {});
  std::vector<CompiledSelector> compiled = compileRuleSelectors(sheet);
  IndexKeys keys = indexKeysOf(compiled);
  std::vector<std::vector<NodeId>> expected = referenceStylesheetMatches(document, compiled);
  EXPECT_EQ(stylesheetMatches(document, compiled, keys), expected);
  for (const std::vector<NodeId>& matches : expected) {
    EXPECT_EQ(matches, std::vector<NodeId>{idOf("leaf")});
  }
}

// The index and the ancestor filter share one hash of each name, taken eight bytes at a time with
// capitals lowered: names that differ only in case, names of seven, eight, nine and sixteen bytes,
// bytes past ASCII, and type selectors with capitals, asked of the subject and of its ancestors,
// in both document modes.
TEST(ReferenceComparison, NamesHashedWordByWordMatchTheSameElementsInEveryDocumentMode) {
  const std::string markup =
      "<section id=Outer-Frame-01 class='WrapperBox sevenCh eight-ch Ünïcode-Box'>"
      "<div class='nine-char wrapperbox sixteen-chars-ab'><p id=outer-frame-01 class=SEVENCH>x</p>"
      "<svg class=Eight-Ch><foreignObject class=NINE-CHAR><p class=ünïcode-box>y</p>"
      "</foreignObject><linearGradient id=Grad><stop class=sixteen-chars-AB /></linearGradient>"
      "</svg></div><span class='Sixteen-Chars-Ab'><i class=eight-ch></i></span></section>";
  const char* selectors[] = {
      ".WrapperBox p",
      ".wrapperbox p",
      ".sevenCh p",
      ".SEVENCH",
      ".eight-ch p",
      ".Eight-Ch p",
      ".nine-char p",
      ".NINE-CHAR > p",
      ".sixteen-chars-ab i",
      ".Sixteen-Chars-Ab i",
      ".sixteen-chars-AB",
      ".Ünïcode-Box p",
      ".ünïcode-box",
      "#Outer-Frame-01 p",
      "#outer-frame-01",
      "#OUTER-FRAME-01 div p",
      "SECTION p",
      "section DIV p",
      "foreignObject p",
      "foreignobject > p",
      "linearGradient stop",
      "lineargradient stop",
      "svg LINEARGRADIENT *",
      "#Grad .sixteen-chars-AB",
      ".eight-ch .Eight-Ch p",
      "span.Sixteen-Chars-Ab i",
  };
  expectSameMatchesInEveryDocumentMode(markup, selectors);
}

}  // namespace
}  // namespace parvane::testing
