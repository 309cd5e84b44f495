// What the inliner learns from a parse: the style elements and stylesheet links in one list in
// document order, and the elements data-parvane opts out.
#include "inline/sources/style_sources.h"

#include <gtest/gtest.h>

#include <string>

#include "html/parser.h"

namespace parvane {
namespace {

struct Parsed {
  Document document;
  StyleSources sources;
};

Parsed parse(std::string_view html, ParseMode mode = ParseMode::WholeDocument) {
  Parsed parsed{Document::withCapacity(0), {}};
  parsed.document = parseHtml(html, 16, mode, Document::kNoNodeLimit, InputLifetime::EndsWithParse,
                              AttributeOrder::ClassFirst, &parsed.sources);
  return parsed;
}

// "style(text)" or "link(href)" per source, in the list's order.
std::string sourceSummary(const Parsed& parsed) {
  std::string out;
  for (const StyleSource& source : parsed.sources.inDocumentOrder()) {
    const ElementData& element = parsed.document.node(source.element).asElement()->element;
    if (!out.empty()) out += ' ';
    if (source.kind == StyleSource::Kind::StyleElement) {
      out +=
          "style(" + std::string(parsed.document.firstChildText(source.element).value_or("")) + ")";
    } else {
      const std::string_view* href = element.attribute(atoms::href);
      out += "link(" + std::string(href ? *href : "?") + ")";
    }
  }
  return out;
}

// The local names of the opted-out elements, in creation order.
std::string optedOutSummary(const Parsed& parsed) {
  std::string out;
  for (NodeId id : parsed.document.elements()) {
    if (!parsed.sources.optedOut(id)) continue;
    if (!out.empty()) out += ' ';
    out += parsed.document.node(id).asElement()->element.name.local.view();
  }
  return out;
}

struct Case {
  const char* name;
  const char* html;
  const char* sources;
  const char* optedOut;
};

class StyleSourcesCase : public ::testing::TestWithParam<Case> {};

TEST_P(StyleSourcesCase, RecordsTheSourcesAndTheOptOuts) {
  Parsed parsed = parse(GetParam().html);
  EXPECT_EQ(sourceSummary(parsed), GetParam().sources);
  EXPECT_EQ(optedOutSummary(parsed), GetParam().optedOut);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StyleSourcesCase,
    ::testing::Values(
        Case{"PlainStyle", "<style>a{}</style>", "style(a{})", ""},
        Case{"StylesInDocumentOrder",
             "<head><style>h1</style><style>h2</style></head><body><style>b1</style></body>",
             "style(h1) style(h2) style(b1)", ""},
        Case{"StylesAndLinksInOneOrder",
             "<link rel=stylesheet href=1.css><style>2</style><link rel=stylesheet href=3.css>"
             "<body><style>4</style><link rel=stylesheet href=1.css>",
             "link(1.css) style(2) link(3.css) style(4) link(1.css)", ""},
        Case{"StyleWithoutText", "<style></style><style>b</style>", "style() style(b)", ""},
        Case{"IgnoredStyle", "<style data-parvane=ignore>a{}</style>", "", "style"},
        Case{"EmbeddedStyle", "<style data-parvane=embed>a{}</style><style>b{}</style>",
             "style(b{})", "style"},
        Case{"EmbedOptsOutOnlyAStyle", "<p data-parvane=embed>", "", ""},
        Case{"CapitalIgnoreIsNotTheOptOut", "<style data-parvane=Ignore></style>", "style()", ""},
        Case{"KeepIsNotTheOptOut", "<style data-parvane=keep></style>", "style()", ""},
        Case{"PaddedIgnoreIsNotTheOptOut", "<style data-parvane=' ignore'></style>", "style()", ""},
        Case{"SvgStyleIsNotASource", "<svg><style>a{}</style></svg>", "", ""},
        Case{"MathStyleIsNotASource", "<math><style>a{}</style></math>", "", ""},
        Case{"LinkRelFirst", "<link rel=stylesheet href=a.css>", "link(a.css)", ""},
        Case{"LinkHrefFirst", "<link href=a.css rel=stylesheet>", "link(a.css)", ""},
        Case{"LinkEmptyHref", "<link rel=stylesheet href=''>", "", ""},
        Case{"LinkWithoutHref",
             "<link rel=stylesheet href=b.css><link rel=stylesheet><link rel=stylesheet "
             "href=a.css>",
             "link(b.css) link(a.css)", ""},
        Case{"LinkCapitalRel", "<link rel=Stylesheet href=a.css>", "", ""},
        Case{"LinkTwoTokens", "<link rel='alternate stylesheet' href=a.css>", "", ""},
        Case{"LinkLeadingSpace", "<link rel=' stylesheet' href=a.css>", "", ""},
        Case{"IgnoredLink", "<link rel=stylesheet href=a.css data-parvane=ignore>", "", "link"},
        Case{"SvgLinkIsNotASource", "<svg><link rel=stylesheet href=a.css></svg>", "", ""},
        Case{"StyleInNoscriptIsText", "<noscript><style>a{}</style></noscript>", "", ""},
        Case{"StyleInTemplateContent", "<template><style>a{}</style></template>", "", ""},
        Case{"OptedOutElementOnly", "<p data-parvane=ignore>x</p><p>y</p>", "", "p"},
        // The class attribute is held apart from the other attributes, also when it comes later.
        Case{"OptOutKeptWhenAClassComesLater",
             "<html data-parvane=ignore><body><html class='late other'>", "", "html"},
        Case{"ClassComingLaterOptsNothingOut", "<html><body><html class=late>", "", ""},
        Case{"OptOutAlongsideAClass", "<p class=a data-parvane=ignore>", "", "p"},
        // A recreated formatting element is a copy of the original, opted out with it.
        Case{"RecreatedFormattingElementIsOptedOutWithItsOriginal",
             "<p><b data-parvane=ignore>1<p>2", "", "b b"},
        // The copy of a selected option's content is opted out with the original and is no
        // second source.
        Case{"SelectedContentCopies",
             "<select><button><selectedcontent></selectedcontent></button><option><b "
             "data-parvane=ignore>x</b><style>s</style></option></select>",
             "style(s)", "b b"}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// Where the parser puts elements elsewhere than in the order it makes them, the sources come in
// the order the tree holds them, as a browser applies them (each case as Chromium lists
// document.styleSheets).
INSTANTIATE_TEST_SUITE_P(
    TreeOrder, StyleSourcesCase,
    ::testing::Values(
        // A link in a table is put before it; a style element stays inside.
        Case{"LinkFosterParentedBeforeTheTable",
             "<table><style>s</style><link rel=stylesheet href=a.css></table>",
             "link(a.css) style(s)", ""},
        Case{"LinksFosterParentedInTheirOrder",
             "<table><style>1</style><link rel=stylesheet href=2.css><style>3</style>"
             "<link rel=stylesheet href=4.css></table>",
             "link(2.css) link(4.css) style(1) style(3)", ""},
        Case{"StyleInAFosterParentedElement",
             "<table><style>t</style><div><style>d</style></div></table>", "style(d) style(t)", ""},
        Case{"InnerTableFostersIntoTheCell",
             "<table><tr><td><table><style>i</style><link rel=stylesheet href=i.css></table>"
             "<style>o</style></td></tr></table>",
             "link(i.css) style(i) style(o)", ""},
        Case{"LinkInARowFosteredBeforeTheTable",
             "<table><tr><style>r</style><link rel=stylesheet href=r.css><td><style>c</style>",
             "link(r.css) style(r) style(c)", ""},
        // Misnested formatting elements: the adoption agency moves the block, before the table
        // when the formatting element was fostered out of it.
        Case{"AdoptedBlockBeforeTheTable",
             "<table><style>t</style><b><style>b</style><p><style>p</style></b><style>u</style>"
             "</table>",
             "style(b) style(p) style(u) style(t)", ""},
        Case{"AdoptedBlocksKeepTheirOrder",
             "<b><style>1</style><i><style>2</style><p><style>3</style></b><style>4</style>",
             "style(1) style(2) style(3) style(4)", ""},
        Case{"FormattingElementInATable",
             "<a><style>1</style><table><style>2</style><a><style>3</style></a></table>",
             "style(1) style(3) style(2)", ""},
        // A template's contents are no part of the document, in or out of a table.
        Case{"TemplateContentsAreNoSources",
             "<style>1</style><template><style>t</style><link rel=stylesheet href=t.css>"
             "</template><style>2</style>",
             "style(1) style(2)", ""},
        Case{"TemplateInATable",
             "<table><template><style>t</style></template><link rel=stylesheet href=l.css>"
             "<style>s</style></table>",
             "link(l.css) style(s)", ""},
        // The frameset takes the body, and what is in it, out of the document.
        Case{"BodyReplacedByAFrameset", "<div><style>d</style></div><frameset></frameset>", "",
             ""}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(StyleSources, FragmentStylesAreSources) {
  Parsed parsed = parse("text<td>cell</td><title>t</title><style>s</style>", ParseMode::Fragment);
  EXPECT_EQ(sourceSummary(parsed), "style(s)");
}

}  // namespace
}  // namespace parvane
