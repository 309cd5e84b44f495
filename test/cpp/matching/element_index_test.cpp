// The element index: which elements it files under each id, class name and local name, and
// which are roots, under the document's case rule; and, built for given keys, that it answers
// only for those.
#include "match/element_index.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "html/parser.h"
#include "test_document.h"

namespace parvane::testing {
namespace {

enum class Parse { Standard, Quirks, Fragment };

// HTML without a doctype is parsed in quirks mode, so the quirks case passes its markup straight
// to parseHtml, while the other two go through the shared helpers.
Document parseAs(Parse how, std::string_view markup) {
  switch (how) {
    case Parse::Standard:
      return parse(markup);
    case Parse::Quirks:
      return parseHtml(markup, 0, ParseMode::WholeDocument);
    case Parse::Fragment:
      return parseFragment(markup);
  }
  // The switch returns for each enumerator, so this only gives a value outside them a defined
  // result.
  return parse(markup);
}

// The ids of the elements at these positions of the element list, "?" for one without an id;
// "not filed" when the index does not know the key.
std::string idsAt(const Document& document,
                  std::optional<std::span<const std::uint32_t>> positions) {
  // Keeps two answers apart: no value means the key was not indexed, while an empty span means it
  // was indexed but no element carries it, which yields "".
  if (!positions) return "not filed";
  std::string ids;
  for (std::uint32_t position : *positions) {
    if (!ids.empty()) ids += ' ';
    // A position counts within document.elements() and is not a node id, so it is first turned
    // into a node and then into its element data.
    const ElementData& element = document.node(document.elements()[position]).asElement()->element;
    const std::string_view* id = element.attribute(atoms::id);
    ids += id ? std::string(*id) : "?";
  }
  return ids;
}

// "#id" or ".class" as the kind of name and the name with its hash.
std::pair<NameKind, HashedName> keyOf(std::string_view key) {
  // The key must not be empty. A first character other than '#' means a class, so "#c" gives an id
  // named c and ".c" a class named c, and a lone "." gives a class with an empty name.
  NameKind kind = key.front() == '#' ? NameKind::Id : NameKind::Class;
  return {kind, HashedName{key.substr(1), nameHash(kind, key.substr(1))}};
}

// "#id", ".class", ":root" or a local name the document holds.
std::string lookUp(const Document& document, const ElementIndex& index, std::string_view query) {
  // Tested first, since ":root" has neither prefix and would otherwise be looked up as a local
  // name.
  if (query == ":root") return idsAt(document, index.roots());
  if (query.front() == '#' || query.front() == '.') {
    auto [kind, name] = keyOf(query);
    return idsAt(document, kind == NameKind::Id ? index.withId(name) : index.withClass(name));
  }
  // The index takes local names as atoms, so the text is looked up in the document's own table.
  Atom local = document.atoms().find(query);
  // A name the document does not hold gives an empty atom. Reporting it keeps a mistyped query
  // from passing as a mere lack of matches.
  EXPECT_FALSE(local.view().empty()) << query;
  return idsAt(document, index.withLocalName(local));
}

// The name becomes part of the gtest test name, so it must be unique within its suite and hold
// only letters, digits and underscores.
struct Case {
  const char* name;
  Parse parse;
  const char* markup;
  const char* query;
  const char* expected;
};

class FullIndex : public ::testing::TestWithParam<Case> {};

// Built from the document alone, the index has to answer for any id or class, so a name that no
// element carries gives "" and not "not filed".
TEST_P(FullIndex, FilesEveryName) {
  const Case& c = GetParam();
  Document document = parseAs(c.parse, c.markup);
  ElementIndex index(document);
  EXPECT_EQ(lookUp(document, index, c.query), c.expected) << c.markup;
}

// Ids are listed in element order, and a repeated id is listed for each element that carries it.
// The root of a whole document shows as "?" because its html element has no id, whereas a fragment
// has one root for each top-level element. ManyNames puts 30 class names on one element and
// repeats the last, c9, on another, so both entries must be found after the table has grown.
INSTANTIATE_TEST_SUITE_P(
    Cases, FullIndex,
    ::testing::Values(
        Case{"IdsInElementOrder", Parse::Standard, "<p id=x></p><div><i id=x></i></div>", "#x",
             "x x"},
        Case{"AnIdNoElementCarries", Parse::Standard, "<p id=x>", "#y", ""},
        Case{"IdsAreExact", Parse::Standard, "<p id=X>", "#x", ""},
        Case{"IdsIgnoreCaseInQuirksMode", Parse::Quirks, "<p id=X><i id=x>", "#x", "X x"},
        Case{"ClassesSplitOnAsciiWhiteSpace", Parse::Standard,
             "<p id=a class=\"c\tx\"><p id=b class=\"x\nc\"><p id=c class=\"c\fx\rc\"><p id=d "
             "class=\" c \">",
             ".c", "a b c d"},
        Case{"OtherSpaceIsPartOfTheName", Parse::Standard,
             "<p id=a class=\"c\vx\"><p id=b class=\"c\xC2\xA0x\"><p id=c class=c>", ".c", "c"},
        Case{"AClassNamedTwiceIsFiledOnce", Parse::Standard, "<p id=a class=\"c c\tc\">", ".c",
             "a"},
        Case{"ClassesAreExact", Parse::Standard, "<p id=a class=c><p id=b class=C>", ".C", "b"},
        Case{"ClassesIgnoreCaseInQuirksMode", Parse::Quirks, "<p id=a class=c><p id=b class=C>",
             ".c", "a b"},
        Case{"AnEmptyClassAttributeFilesNothing", Parse::Standard, "<p id=a class=\"  \">", ".",
             ""},
        Case{"IdsAndClassesApart", Parse::Standard, "<p id=x class=y><i id=y class=x>", ".x", "y"},
        Case{"LocalNamesOfEveryNamespace", Parse::Standard,
             "<a id=h href=x></a><svg><a id=s></a></svg>", "a", "h s"},
        Case{"CustomLocalName", Parse::Standard, "<x-card id=a></x-card><p><x-card id=b>", "x-card",
             "a b"},
        Case{"TemplateContentIsFiled", Parse::Standard, "<template><p id=t class=c></template>",
             ".c", "t"},
        Case{"TheRootOfADocument", Parse::Standard, "<p id=x>", ":root", "?"},
        Case{"TheRootsOfAFragment", Parse::Fragment, "<p id=a>x</p>text<i id=b><b id=c></b></i>",
             ":root", "a b"},
        // Past the table's first size, which is grown and filled again.
        Case{"ManyNames", Parse::Standard,
             "<p class=\"a0 a1 a2 a3 a4 a5 a6 a7 a8 a9 b0 b1 b2 b3 b4 b5 b6 b7 b8 b9 c0 c1 c2 c3 "
             "c4 c5 c6 c7 c8 c9\" id=first></p><p id=last class=c9>",
             ".c9", "first last"}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// Like Case, with the names the index is built for. An empty key list asks for no ids and no
// classes.
struct KeyedCase {
  const char* name;
  Parse parse;
  const char* markup;
  std::vector<const char*> keys;  // "#id" or ".class"
  const char* query;
  const char* expected;
};

class KeyedIndex : public ::testing::TestWithParam<KeyedCase> {};

// The keys and the query both pass through keyOf, so a name is hashed in the same way when it is
// filed and when it is looked up.
TEST_P(KeyedIndex, FilesOnlyTheKeys) {
  const KeyedCase& c = GetParam();
  Document document = parseAs(c.parse, c.markup);
  IndexKeys keys;
  for (std::string_view key : c.keys) {
    auto [kind, name] = keyOf(key);
    (kind == NameKind::Id ? keys.ids : keys.classes).push_back(name);
  }
  // The constructor takes a list of pointers to key sets. The one set here is a local that lives
  // as long as the index.
  const IndexKeys* sets[] = {&keys};
  ElementIndex index(document, sets, nullptr);
  EXPECT_EQ(lookUp(document, index, c.query), c.expected) << c.markup;
}

// The expected answers turn on what was asked for, not on what the markup holds. With the key .c,
// the class d is "not filed" although an element has it. With the key .e, which no element has,
// the answer is "". In quirks mode the key #a also serves the query #A and finds both A and a.
// Local names need no key.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyedIndex,
    ::testing::Values(
        KeyedCase{"AKeyedClass",
                  Parse::Standard,
                  "<p id=a class=\"c d\"><p id=b class=c>",
                  {".c"},
                  ".c",
                  "a b"},
        KeyedCase{"AnotherClassIsNotFiled",
                  Parse::Standard,
                  "<p id=a class=\"c d\">",
                  {".c"},
                  ".d",
                  "not filed"},
        KeyedCase{"AKeyNoElementCarries", Parse::Standard, "<p id=a class=c>", {".e"}, ".e", ""},
        KeyedCase{
            "AnIdKeyIsNoClassKey", Parse::Standard, "<p id=c class=c>", {"#c"}, ".c", "not filed"},
        KeyedCase{
            "KeysUnderTheQuirksCaseRule", Parse::Quirks, "<p id=A><p id=a>", {"#a"}, "#A", "A a"},
        KeyedCase{"LocalNamesAreAlwaysFiled", Parse::Standard, "<p id=a>", {}, "p", "a"}),
    [](const ::testing::TestParamInfo<KeyedCase>& info) { return info.param.name; });

}  // namespace
}  // namespace parvane::testing
