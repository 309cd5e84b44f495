/*
 * Runs the inliner from HTML to HTML and compares complete output strings. Most cases are table
 * rows with an input, an optional Configure callback and the expected text; run starts from
 * default options with a small in-memory loader, applies the callback, builds an Inliner and calls
 * inlineDocument, or inlineFragment when CSS is passed alongside. Errors become text, so a row can
 * expect a failure just as it expects output. Several tests near the end compare two runs that
 * must agree instead, such as a shared and a fresh cache, on input too large or varied for a
 * written expectation.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/test_data.h"
#include "inline/sources/parsed_stylesheet_cache.h"
#include "parvane/parvane.h"

namespace parvane {
namespace {

// Serves stylesheets from memory and counts loads; a location it does not hold is a missing file.
class MemoryLoader : public StylesheetLoader {
 public:
  // The map's std::less<> comparator is transparent, so load can look up a string_view without
  // building a std::string. The set of files is fixed at construction.
  explicit MemoryLoader(std::map<std::string, std::string, std::less<>> files)
      : files_(std::move(files)) {}

  // Returns a copy of the stored text, or the missing-stylesheet error, which the inliner passes
  // on as the failure of the whole call. The counter goes up before the lookup, so a miss counts
  // as a load too.
  Result<std::string> load(std::string_view location, const LoadContext&) const override {
    ++loads;
    auto found = files_.find(location);
    if (found == files_.end()) return InlinerError::missingStylesheet(std::string(location));
    return found->second;
  }

  // mutable because load is const. It is a plain int, so the count holds while loads come from one
  // thread at a time.
  mutable int loads = 0;

 private:
  std::map<std::string, std::string, std::less<>> files_;
};

using Configure = std::function<void(InlinerOptions&)>;

// Builds a new Inliner per call. The default loader is set first and configure runs after it, so a
// callback can replace the loader, as linkedFiles does. An empty std::function tests false, so a
// row with {} runs on the defaults. The presence of fragmentCss, not its contents, picks the entry
// point: an empty string still means inlineFragment.
std::string run(std::string_view html, const Configure& configure = {},
                std::optional<std::string_view> fragmentCss = std::nullopt) {
  InlinerOptions options;
  // What a row can link to unless it brings its own files: a.css makes p blue and b.css makes it
  // green. Any other location, such as missing.css, fails to load.
  options.loader = std::make_shared<MemoryLoader>(std::map<std::string, std::string, std::less<>>{
      {"a.css", "p{color:blue}"}, {"b.css", "p{color:green}"}});
  if (configure) configure(options);
  Inliner inliner(std::move(options));
  Result<std::string> result =
      fragmentCss ? inliner.inlineFragment(html, *fragmentCss) : inliner.inlineDocument(html);
  // A failure turns into text, which lets rows such as MissingStylesheetFails state it in the same
  // field as ordinary output.
  return result ? result.value() : "error: " + result.error().display();
}

// Expected shell for input without html, head or body tags, which the parser adds. The head is
// empty because style and link elements are left out by default; rows that expect something in the
// head build the whole document instead.
std::string body(std::string_view inner) {
  return "<html><head></head><body>" + std::string(inner) + "</body></html>";
}

// One table row. The lambda at the end of each instantiation makes name the last part of the
// test's name, so googletest requires letters, digits or underscores there and no duplicate within
// an instantiation.
struct DocumentCase {
  const char* name;
  const char* html;
  Configure configure;
  std::string expected;
};

// An empty fixture that ties the rows to the one TEST_P below; each themed table instantiates the
// same test body under its own prefix.
class InlineDocument : public ::testing::TestWithParam<DocumentCase> {};

TEST_P(InlineDocument, WritesExpectedOutput) {
  const DocumentCase& c = GetParam();
  EXPECT_EQ(run(c.html, c.configure), c.expected) << c.html;
}

// The callback captures the pointer, not the text, so css has to outlive the row that holds the
// callback. String literals do.
Configure extraCss(const char* css) {
  return [css](InlinerOptions& o) { o.extraCss = css; };
}

// Replaces the default loader, so a.css and b.css exist in such a row when files names them.
// extraCss is assigned in any case: with extra left out it becomes nullopt, which wipes a value
// set earlier. A row that needs other extra CSS therefore calls this first. files is held by value
// and copied into a new MemoryLoader each time the callback runs.
Configure linkedFiles(std::map<std::string, std::string, std::less<>> files,
                      std::optional<std::string> extra = std::nullopt) {
  return [files, extra](InlinerOptions& o) {
    o.loader = std::make_shared<MemoryLoader>(files);
    o.extraCss = extra;
  };
}

// Importance is weighed first, then specificity, then position: .x{color:red} p{color:blue} gives
// red, since a class outranks a type, and two important rules for p give the later one. An
// element's own attribute beats normal declarations and loses to important ones. Unminified, a new
// attribute ends with a semicolon and a merged one does not. In a merge, normal inlined
// declarations go in front of the element's own, and important ones are written without the
// keyword: an important red over style="color: blue" gives color: red.
INSTANTIATE_TEST_SUITE_P(
    Cascade, InlineDocument,
    ::testing::Values(
        DocumentCase{"LaterStyleElementWins",
                     "<style>h1{color:red}</style><style>h1{color:blue}</style><h1>x</h1>",
                     {},
                     body("<h1 style=\"color: blue;\">x</h1>")},
        DocumentCase{"ClassBeatsLaterType",
                     "<style>.x{color:red} p{color:blue}</style><p class=x>t</p>",
                     {},
                     body("<p class=\"x\" style=\"color: red;\">t</p>")},
        DocumentCase{"ImportantBeatsSpecificity",
                     "<style>p{color:red !important} .x{color:blue}</style><p class=x>t</p>",
                     {},
                     body("<p class=\"x\" style=\"color: red !important;\">t</p>")},
        DocumentCase{"ImportantTiesGoToSpecificity",
                     "<style>.x{color:red !important} p{color:blue !important}</style>"
                     "<p class=x>t</p>",
                     {},
                     body("<p class=\"x\" style=\"color: red !important;\">t</p>")},
        DocumentCase{"EqualImportantLaterWins",
                     "<style>p{color:red !important} p{color:blue !important}</style><p>t</p>",
                     {},
                     body("<p style=\"color: blue !important;\">t</p>")},
        DocumentCase{"ImportantAsCssReadsIt",
                     "<style>p{color:red ! important} p{color:blue}</style><p>t</p>",
                     {},
                     body("<p style=\"color: red ! important;\">t</p>")},
        DocumentCase{"ImportantTwiceIsDropped",
                     "<style>p{width:10px !important !important}</style>"
                     "<p style=\"width:50%\">t</p>",
                     {},
                     body("<p style=\"width:50%\">t</p>")},
        DocumentCase{"EmptyOwnValueOverridesNothing",
                     "<style>p{color:red}</style><p style=\"color:\">t</p>",
                     {},
                     body("<p style=\"color: red;color: \">t</p>")},
        DocumentCase{"EmptyStylesheetValueIsDropped",
                     "<style>p{color:red} p{color:/**/}</style><p>t</p>",
                     {},
                     body("<p style=\"color: red;\">t</p>")},
        DocumentCase{"OpenStringIsClosed",
                     "<style>p{margin:0}</style><style>p{content:'open</style>"
                     "<p style=\"color:red\">t</p>",
                     {},
                     body("<p style=\"margin: 0;content: 'open';color: red\">t</p>")},
        DocumentCase{"OpenFunctionIsClosed",
                     "<style>p{width:calc(1px + 2px</style><p style=\"color:red\">t</p>",
                     {},
                     body("<p style=\"width: calc(1px + 2px);color: red\">t</p>")},
        DocumentCase{"OpenAttributeValueIsClosed",
                     "<style>p{color:red !important}</style>"
                     "<p style=\"background:url(a.png\">t</p>",
                     {},
                     body("<p style=\"background: url(a.png);color: red\">t</p>")},
        DocumentCase{"RepeatedPropertyInOneRule",
                     "<style>p{color:red;color:blue}</style><p>t</p>",
                     {},
                     body("<p style=\"color: blue;\">t</p>")},
        DocumentCase{"SegmentsKeepTheirSpecificity",
                     "<style>h1, .x {color:red} h1{color:blue}</style><h1 class=x>t</h1>",
                     {},
                     body("<h1 class=\"x\" style=\"color: red;\">t</h1>")},
        DocumentCase{"ListWithAnInvalidSelectorIsDropped",
                     "<style>h1, p:no-such-pseudo { color: red }</style><h1>t</h1><p>u</p>",
                     {},
                     body("<h1>t</h1><p>u</p>")},
        DocumentCase{"ListWithAnEmptySelectorIsDropped",
                     "<style>h1, p, { color: red } p { margin: 0 }</style><h1>t</h1><p>u</p>",
                     {},
                     body("<h1>t</h1><p style=\"margin: 0;\">u</p>")},
        DocumentCase{"ListWithAnUndecidablePseudoClassStillApplies",
                     "<style>h1, input:invalid, a:-webkit-any-link, p::before { color: red }"
                     "</style><h1>t</h1>",
                     {},
                     body("<h1 style=\"color: red;\">t</h1>")},
        DocumentCase{"ForgivingListsKeepTheirValidSelectors",
                     "<style>:is(h1, p:no-such-pseudo) { color: red }</style><h1>t</h1>",
                     {},
                     body("<h1 style=\"color: red;\">t</h1>")},
        DocumentCase{"EmptyRuleGivesNoAttribute",
                     "<style>p{}</style><p>t</p><p style=\"color:red\">u</p>",
                     {},
                     body("<p>t</p><p style=\"color:red\">u</p>")},
        DocumentCase{"NamesAreCaseSensitive",
                     "<style>p{COLOR:red;color:blue}</style><p>t</p>",
                     {},
                     body("<p style=\"COLOR: red;color: blue;\">t</p>")},
        DocumentCase{"ExistingAttributeWins",
                     "<style>p{color:red}</style><p style=\"color: blue\">t</p>",
                     {},
                     body("<p style=\"color: blue\">t</p>")},
        DocumentCase{"ImportantOverridesExistingAttribute",
                     "<style>p{color:red !important}</style><p style=\"color: blue\">t</p>",
                     {},
                     body("<p style=\"color: red\">t</p>")},
        DocumentCase{"MergeAddsFirst",
                     "<style>p{color:red}</style><p style=\"margin:0;;\">t</p>",
                     {},
                     body("<p style=\"color: red;margin: 0\">t</p>")},
        DocumentCase{"MergeMinified", "<style>p{color:red}</style><p style=\"margin:0;;\">t</p>",
                     [](InlinerOptions& o) { o.minifyCss = true; },
                     body("<p style=\"color:red;margin:0\">t</p>")},
        DocumentCase{"NewAttributeMinified", "<style>p { color: red; margin: 0 }</style><p>t</p>",
                     [](InlinerOptions& o) { o.minifyCss = true; },
                     body("<p style=\"color:red;margin:0\">t</p>")},
        DocumentCase{"ExtraCssBeatsDocument", "<style>h1{color:red}</style><h1>t</h1>",
                     extraCss("h1{color:green}"), body("<h1 style=\"color: green;\">t</h1>")},
        DocumentCase{"EmptyExtraCssIsHarmless", "<style>h1{color:red}</style><h1>t</h1>",
                     extraCss(""), body("<h1 style=\"color: red;\">t</h1>")},
        DocumentCase{"QuoteInEscapedNameCannotEndTheAttribute",
                     "<style>p{x\\\"\\ onclick\\=\\\"y:1}</style><p>t</p>",
                     {},
                     body("<p style=\"x&quot; onclick=&quot;y: 1;\">t</p>")},
        DocumentCase{"MergedAttributeReadsBackUnchanged",
                     "<style>p{color:red}</style><p style=\"content:'&amp;lt;'\">t</p>",
                     {},
                     body("<p style=\"color: red;content: '&amp;lt;'\">t</p>")},
        DocumentCase{"ZeroNodeCapacity", "<style>h1{color:red}</style><h1>t</h1>",
                     [](InlinerOptions& o) { o.preallocateNodeCapacity = 0; },
                     body("<h1 style=\"color: red;\">t</h1>")},
        DocumentCase{"HugeNodeCapacityIsOnlyAHint", "<style>h1{color:red}</style><h1>t</h1>",
                     [](InlinerOptions& o) {
                       // No allocation of this size can succeed, so the row passes when the
                       // capacity is treated as a hint and not reserved as asked. The row before
                       // it covers the other end, zero.
                       o.preallocateNodeCapacity = std::numeric_limits<std::size_t>::max();
                     },
                     body("<h1 style=\"color: red;\">t</h1>")}),
    [](const ::testing::TestParamInfo<DocumentCase>& info) { return info.param.name; });

// Style elements and links count in document order, then comes extraCss. In SourcesInCascadeOrder
// b.css sets c and d to 3, the style element sets a to d to 1, a.css sets b to d to 2 and extraCss
// sets d to 4, which leaves a 1, b 2, c 2 and d 4. A source is parsed by itself, so an open block
// ends with it: p{x:a gives x: a, and the b} in the next element is a broken rule that yields
// nothing instead of continuing the first block.
INSTANTIATE_TEST_SUITE_P(
    Sources, InlineDocument,
    ::testing::Values(
        DocumentCase{"StyleElementAfterLinkWins",
                     "<link rel=stylesheet href=a.css><style>p{color:red}</style><p>t</p>",
                     {},
                     "<html><head></head><body><p style=\"color: red;\">t</p></body></html>"},
        DocumentCase{"LinksInDocumentOrderNotHrefOrder",
                     "<link rel=stylesheet href=z.css><link rel=stylesheet href=a.css><p>t</p>",
                     linkedFiles({{"z.css", "p{color:red}"}, {"a.css", "p{color:blue}"}}),
                     body("<p style=\"color: blue;\">t</p>")},
        DocumentCase{"LinkBeforeStyleElementLoses",
                     "<link rel=stylesheet href=z.css><style>p{color:green}</style><p>t</p>",
                     linkedFiles({{"z.css", "p{color:red}"}}),
                     body("<p style=\"color: green;\">t</p>")},
        DocumentCase{"SheetLinkedTwiceAppliesAtEachPlace",
                     "<link rel=stylesheet href=a.css><style>p{color:green}</style>"
                     "<link rel=stylesheet href=a.css><p>t</p>",
                     linkedFiles({{"a.css", "p{color:red}"}}),
                     body("<p style=\"color: red;\">t</p>")},
        // The link is put before the table, the style element stays in it: the style comes later.
        DocumentCase{"FosterParentedLinkBeforeTheTablesStyle",
                     "<table><style>p{color:green}</style><link rel=stylesheet href=a.css></table>"
                     "<p>t</p>",
                     linkedFiles({{"a.css", "p{color:red}"}}),
                     body("<table></table><p style=\"color: green;\">t</p>")},
        // A template's contents are no part of the document: its sheets neither load nor apply.
        DocumentCase{"TemplateSheetsNeitherLoadNorApply",
                     "<p>t</p><template><style>p{color:red}</style>"
                     "<link rel=stylesheet href=missing.css></template>",
                     {},
                     body("<p>t</p><template></template>")},
        DocumentCase{"SourcesInCascadeOrder",
                     "<link rel=stylesheet href=b.css><style>p{a:1;b:1;c:1;d:1}</style>"
                     "<link rel=stylesheet href=a.css><p>t</p>",
                     linkedFiles({{"a.css", "p{b:2;c:2;d:2}"}, {"b.css", "p{c:3;d:3}"}}, "p{d:4}"),
                     body("<p style=\"a: 1;b: 2;c: 2;d: 4;\">t</p>")},
        // Each source is parsed on its own: what one leaves open ends with it.
        DocumentCase{"SourcesParsedApart",
                     "<style>p{x:a</style><style>b}</style>"
                     "<link rel=stylesheet href=a.css><link rel=stylesheet href=b.css><p>t</p>",
                     linkedFiles({{"a.css", "p{y:c"}, {"b.css", "d}"}}),
                     body("<p style=\"x: a;y: c;\">t</p>")},
        DocumentCase{"UnclosedBlockKeepsTheNextSheetOut",
                     "<style>p{a:1</style><style>h1{color:red}</style><p>t</p><h1>u</h1>",
                     {},
                     body("<p style=\"a: 1;\">t</p><h1 style=\"color: red;\">u</h1>")},
        DocumentCase{"UnclosedCommentDropsNoOtherSource",
                     "<style>p{a:1}/*</style><link rel=stylesheet href=a.css><p>t</p>",
                     linkedFiles({{"a.css", "p{b:2"}}, "p{c:3}"),
                     body("<p style=\"a: 1;b: 2;c: 3;\">t</p>")},
        DocumentCase{"OneMissingStylesheetFailsTheCall",
                     "<link rel=stylesheet href=a.css><link rel=stylesheet href=missing.css>"
                     "<p>t</p>",
                     {},
                     "error: Missing stylesheet file: missing.css"},
        DocumentCase{"IgnoredLinkNotLoadedButLeftOut",
                     "<link rel=stylesheet href=missing.css data-parvane=ignore><p>t</p>",
                     {},
                     body("<p>t</p>")},
        DocumentCase{"LinkedInHrefOrder",
                     "<link rel=stylesheet href=b.css><link rel=stylesheet href=a.css>"
                     "<link rel=stylesheet href=b.css><p>t</p>",
                     {},
                     body("<p style=\"color: green;\">t</p>")},
        DocumentCase{"MissingStylesheetFails",
                     "<link rel=stylesheet href=missing.css><p>t</p>",
                     {},
                     "error: Missing stylesheet file: missing.css"},
        DocumentCase{"LoadingOffIgnoresLinks",
                     "<link rel=stylesheet href=missing.css><style>p{color:red}</style><p>t</p>",
                     [](InlinerOptions& o) { o.loadRemoteStylesheets = false; },
                     body("<p style=\"color: red;\">t</p>")},
        DocumentCase{"StyleTagsOffStillUsesLinksAndExtra",
                     "<link rel=stylesheet href=a.css><style>p{color:red;margin:0}</style>"
                     "<p>t</p>",
                     [](InlinerOptions& o) {
                       // Switching style elements off leaves the other two sources alone: a.css
                       // still gives blue and extraCss adds top, while the red and the margin of
                       // the style element are gone.
                       o.inlineStyleTags = false;
                       o.extraCss = "p{top:0}";
                     },
                     body("<p style=\"color: blue;top: 0;\">t</p>")},
        DocumentCase{
            "KeepStyleAndLinkTags",
            "<link rel=stylesheet href=a.css><style>p{margin:0}</style><p>t</p>",
            [](InlinerOptions& o) {
              // Keeping the tags does not stop their CSS from being inlined. The output carries
              // the original elements in the head and also the style attributes made from them.
              o.keepStyleTags = true;
              o.keepLinkTags = true;
            },
            "<html><head><link rel=\"stylesheet\" href=\"a.css\"><style>p{margin:0}"
            "</style></head><body><p style=\"color: blue;margin: 0;\">t</p></body></html>"},
        DocumentCase{"IgnoredElements",
                     "<style data-parvane=ignore>p{color:red}</style><style>p{margin:0}</style>"
                     "<p data-parvane=ignore style=\"x\">t</p><p>u</p>",
                     {},
                     body("<p data-parvane=\"ignore\" style=\"x\">t</p>"
                          "<p style=\"margin: 0;\">u</p>")},
        DocumentCase{"KeptStyleElement",
                     "<style data-parvane=keep>p{color:red}</style><p>t</p>",
                     {},
                     "<html><head><style data-parvane=\"keep\">p{color:red}</style></head>"
                     "<body><p style=\"color: red;\">t</p></body></html>"},
        // An embedded style element stays where it is, as written, and supplies no CSS, not
        // even its at-rules; it is styled by nothing either.
        DocumentCase{"EmbeddedStyleElement",
                     "<style>p{margin:0} style{color:red}</style><p>t</p>"
                     "<style data-parvane=embed media=print>p{color:blue}@media x{p{y:z}}</style>",
                     [](InlinerOptions& o) { o.keepAtRules = true; },
                     "<html><head></head><body><p style=\"margin: 0;\">t</p>"
                     "<style data-parvane=\"embed\" media=\"print\">p{color:blue}@media x{p{y:z}}"
                     "</style></body></html>"},
        DocumentCase{"EmbedOnlyOptsOutStyleElements",
                     "<style>p{margin:0}</style><p data-parvane=embed>t</p>",
                     {},
                     body("<p data-parvane=\"embed\" style=\"margin: 0;\">t</p>")}),
    [](const ::testing::TestParamInfo<DocumentCase>& info) { return info.param.name; });

// At-rules cannot go into a style attribute. With keepAtRules they are gathered from the sources
// into one style element in the head, in source order and each followed by a space; without the
// option they are dropped. When there are none to keep, no style element is written. An unclosed
// rule is closed on the way, so @media b{p{x:2 comes out as @media b{p{x:2}}.
INSTANTIATE_TEST_SUITE_P(
    AtRules, InlineDocument,
    ::testing::Values(
        DocumentCase{"KeptInHead",
                     "<style>h1{color:red}@media print{h1{color:blue}}</style><h1>t</h1>",
                     [](InlinerOptions& o) { o.keepAtRules = true; },
                     "<html><head><style>@media print{h1{color:blue}} </style></head><body>"
                     "<h1 style=\"color: red;\">t</h1></body></html>"},
        DocumentCase{"DroppedByDefault",
                     "<style>h1{color:red}@media print{h1{color:blue}}</style><h1>t</h1>",
                     {},
                     body("<h1 style=\"color: red;\">t</h1>")},
        DocumentCase{"KeptTwiceWithKeptStyleTags", "<style>@media print{h1{color:blue}}</style>",
                     [](InlinerOptions& o) {
                       // The two options work independently, so the rule is written twice: first
                       // in the gathered block with its trailing space, then in the document's own
                       // element as it was written.
                       o.keepAtRules = true;
                       o.keepStyleTags = true;
                     },
                     "<html><head><style>@media print{h1{color:blue}} </style>"
                     "<style>@media print{h1{color:blue}}</style></head><body></body></html>"},
        DocumentCase{"ExtraCssCannotCloseTheBlock", "<p>t</p>",
                     [](InlinerOptions& o) {
                       o.keepAtRules = true;
                       // The text of a style element ends at the first closing style tag, even
                       // inside a CSS string, so this value written as it is would turn its rest
                       // into markup. The writer puts a backslash before the slash; CSS reads an
                       // escaped slash as a plain one, so the string keeps its value. The script
                       // tag needs no change, since other tags inside a style element are just
                       // text.
                       o.extraCss = "@media x{p{content:\"</style><script>1</script>\"}}";
                     },
                     "<html><head><style>@media x{p{content:\"<\\/style><script>1</script>\"}} "
                     "</style></head><body><p>t</p></body></html>"},
        DocumentCase{"KeptInSourceOrderAcrossSources",
                     "<style>@media a{p{x:1}}@media b{p{x:2</style>"
                     "<link rel=stylesheet href=s.css><style>@media c{}</style>",
                     [](InlinerOptions& o) {
                       // linkedFiles assigns extraCss as well, here to nullopt, so it has to run
                       // before extraCss is set below. The other way round, @media e would vanish
                       // from the result.
                       linkedFiles({{"s.css", "@media d{}"}})(o);
                       o.keepAtRules = true;
                       o.extraCss = "@media e{}";
                     },
                     "<html><head><style>@media a{p{x:1}} @media b{p{x:2}} @media d{} @media c{} "
                     "@media e{} </style></head><body></body></html>"},
        DocumentCase{"NoBlockWithoutAtRules", "<style>h1{color:red}</style><h1>t</h1>",
                     [](InlinerOptions& o) { o.keepAtRules = true; },
                     body("<h1 style=\"color: red;\">t</h1>")},
        DocumentCase{"KeptWithoutInliningAnything",
                     "<style>h1{color:red}@media print{h1{color:blue}}</style><h1>t</h1>",
                     [](InlinerOptions& o) {
                       // keepAtRules together with inlineStyleTags off inlines nothing, not even
                       // extraCss: h1 gets neither the red nor the margin, though the media rule
                       // is still gathered. In StyleTagsOffStillUsesLinksAndExtra, where
                       // keepAtRules is off, extraCss does apply.
                       o.keepAtRules = true;
                       o.inlineStyleTags = false;
                       o.extraCss = "h1{margin:0}";
                     },
                     "<html><head><style>@media print{h1{color:blue}} </style></head><body>"
                     "<h1>t</h1></body></html>"}),
    [](const ::testing::TestParamInfo<DocumentCase>& info) { return info.param.name; });

// A kept rule stays in a stylesheet while its competitors move into style attributes, which beat
// normal stylesheet declarations. preserveCascade makes up for that with importance. With
// .c{width:300px} and a later media rule setting 100%, the media rule wins in the source, so its
// kept copy becomes 100% !important and beats the inlined 300px. Where the inlined side must win
// against such a copy, it is made important too; where it must lose to an important kept rule, its
// own importance is dropped. OffByDefault shows the uncorrected copy.
void preservingCascade(InlinerOptions& o) {
  o.keepAtRules = true;
  o.preserveCascade = true;
}

// kept must include the space that is written after each kept rule, so the callers end their text
// with one.
std::string keptBefore(std::string_view kept, std::string_view inner) {
  return "<html><head><style>" + std::string(kept) + "</style></head><body>" + std::string(inner) +
         "</body></html>";
}

// Each case's source cascade, under the kept rule's condition, against the inlined declarations.
INSTANTIATE_TEST_SUITE_P(
    PreserveCascade, InlineDocument,
    ::testing::Values(
        DocumentCase{"KeptRuleThatWinsIsMadeImportant",
                     "<style>.c{width:300px} @media (max-width:600px){.c{width:100%}}</style>"
                     "<div class=c>t</div>",
                     preservingCascade,
                     keptBefore("@media (max-width:600px){.c{width:100% !important}} ",
                                "<div class=\"c\" style=\"width: 300px;\">t</div>")},
        DocumentCase{"MoreSpecificInlinedRuleIsMadeImportantWhereItMustWin",
                     "<style>.t{color:#222} .b.t{color:#c00} @media (prefers-color-scheme:dark)"
                     "{.t{color:#eee}}</style><p class=t>a</p><p class=\"b t\">b</p>",
                     preservingCascade,
                     keptBefore("@media (prefers-color-scheme:dark){.t{color:#eee !important}} ",
                                "<p class=\"t\" style=\"color: #222;\">a</p>"
                                "<p class=\"b t\" style=\"color: #c00 !important;\">b</p>")},
        DocumentCase{"InlinedImportantThatMustLoseIsWrittenNormal",
                     "<style>.h{display:none !important} @media (max-width:600px)"
                     "{.h.s{display:block !important}}</style>"
                     "<div class=\"h s\">a</div><div class=h>b</div>",
                     preservingCascade,
                     keptBefore("@media (max-width:600px){.h.s{display:block !important}} ",
                                "<div class=\"h s\" style=\"display: none;\">a</div>"
                                "<div class=\"h\" style=\"display: none !important;\">b</div>")},
        DocumentCase{"KeptRuleThatLosesStaysNormal",
                     "<style>p{color:red !important} @media (max-width:600px){p{color:blue}}"
                     "</style><p>t</p>",
                     preservingCascade,
                     keptBefore("@media (max-width:600px){p{color:blue}} ",
                                "<p style=\"color: red !important;\">t</p>")},
        DocumentCase{"LaterInlinedRuleKeepsBeatingTheKeptOne",
                     "<style>@media (max-width:600px){p{color:blue}} p{color:red}</style><p>t</p>",
                     preservingCascade,
                     keptBefore("@media (max-width:600px){p{color:blue}} ",
                                "<p style=\"color: red;\">t</p>")},
        DocumentCase{"OwnStyleAttributeKeepsWinning",
                     "<style>@media (max-width:600px){.c{width:100%}} .c{margin:0}</style>"
                     "<div class=c style=\"width:200px\">a</div>",
                     preservingCascade,
                     keptBefore("@media (max-width:600px){.c{width:100%}} ",
                                "<div class=\"c\" style=\"margin: 0;width: 200px\">a</div>")},
        DocumentCase{"MergedImportantKeepsItsImportance",
                     "<style>p{color:red !important} @media (max-width:600px){p{color:blue}}"
                     "</style><p style=\"margin:0\">t</p>",
                     preservingCascade,
                     keptBefore("@media (max-width:600px){p{color:blue}} ",
                                "<p style=\"margin: 0;color: red !important\">t</p>")},
        // A browser applies a style element's rules only where its media attribute matches.
        DocumentCase{"StyleElementMediaIsKeptAsAnAtRule",
                     "<style>p{color:red}</style><style media=\"(max-width:600px)\">p{color:blue}"
                     "@media print{p{margin:0}}</style><p>t</p>",
                     preservingCascade,
                     keptBefore("@media (max-width:600px) {\np{color:blue !important}\n} "
                                "@media print{p{margin:0}} ",
                                "<p style=\"color: red;\">t</p>")},
        DocumentCase{"StyleElementForEveryScreenIsInlined",
                     "<style media=\"only screen\">p{color:blue}</style><p>t</p>",
                     preservingCascade, body("<p style=\"color: blue;\">t</p>")},
        DocumentCase{"StyleElementMediaIgnoredWithoutTheOption",
                     "<style media=\"print\">p{color:blue}</style><p>t</p>",
                     [](InlinerOptions& o) { o.keepAtRules = true; },
                     body("<p style=\"color: blue;\">t</p>")},
        DocumentCase{"NestedAtRuleFlattenedByResolveNesting",
                     "<style>.c{width:300px; @media (max-width:600px){width:100%}}</style>"
                     "<div class=c>t</div>",
                     [](InlinerOptions& o) {
                       // A plain function converts to Configure and can also be called from a
                       // lambda that sets more options, as here. resolveNesting turns the nested
                       // media rule into a media rule around .c, which can then be kept and made
                       // important. The flattened declaration is formatted anew as width: 100%,
                       // while at-rules kept without flattening retain their written spacing.
                       preservingCascade(o);
                       o.resolveNesting = true;
                     },
                     keptBefore("@media (max-width:600px){.c{width: 100% !important}} ",
                                "<div class=\"c\" style=\"width: 300px;\">t</div>")},
        // A rule of the reader's state (:hover, :focus) applies to what its selector matches
        // in that state, and wins or loses there as in the source.
        DocumentCase{"KeptStateRuleThatWinsIsMadeImportant",
                     "<style>a{color:blue} .b.x{color:green} a:hover{color:red}</style>"
                     "<a>x</a><a class=\"b x\">y</a>",
                     [](InlinerOptions& o) {
                       // keepUninlinable keeps a:hover, which depends on the reader's state. Its
                       // pseudo-class and type together outrank the plain a, so its red becomes
                       // important to beat the inlined blue. The two classes of .b.x outrank
                       // a:hover in the source, so that green has to be important in its
                       // attribute: between two important declarations, the style attribute beats
                       // the stylesheet.
                       preservingCascade(o);
                       o.keepUninlinable = true;
                     },
                     keptBefore("a:hover{color: red !important} ",
                                "<a style=\"color: blue;\">x</a>"
                                "<a class=\"b x\" style=\"color: green !important;\">y</a>")},
        DocumentCase{"StateRuleInsideKeptMedia",
                     "<style>a{color:blue} @media (max-width:600px){a:focus{color:red}} "
                     "a::before{color:pink}</style><a>x</a>",
                     [](InlinerOptions& o) {
                       // a:focus outranks a, so its red is made important inside the kept media
                       // rule. a::before styles a generated box and not the element itself, so it
                       // does not compete with the inlined blue and stays normal.
                       preservingCascade(o);
                       o.keepUninlinable = true;
                     },
                     keptBefore("@media (max-width:600px){a:focus{color:red !important}} "
                                "a::before{color: pink} ",
                                "<a style=\"color: blue;\">x</a>")},
        // In a cascade layer an important declaration beats the unlayered ones, a normal one
        // loses to them; the style attribute's own stay above every layer.
        DocumentCase{"LayeredImportantBeatsInlinedImportant",
                     "<style>.a{color:red !important;margin:0} @layer b{p{color:blue !important;"
                     "margin:1px}}</style><p class=a>t</p><p class=a style=\"color:red "
                     "!important\">u</p>",
                     preservingCascade,
                     keptBefore("@layer b{p{color:blue !important;margin:1px}} ",
                                "<p class=\"a\" style=\"color: red;margin: 0;\">t</p>"
                                "<p class=\"a\" style=\"margin: 0;color: red !important\">u</p>")},
        DocumentCase{"OffByDefault",
                     "<style>.c{width:300px} @media (max-width:600px){.c{width:100%}}</style>"
                     "<div class=c>t</div>",
                     [](InlinerOptions& o) { o.keepAtRules = true; },
                     keptBefore("@media (max-width:600px){.c{width:100%}} ",
                                "<div class=\"c\" style=\"width: 300px;\">t</div>")}),
    [](const ::testing::TestParamInfo<DocumentCase>& info) { return info.param.name; });

// names is copied into the callback and from there into the options, so the temporary list that a
// row passes does not have to outlive the call.
Configure excluding(std::vector<std::string> names) {
  return [names](InlinerOptions& o) { o.excludedProperties = names; };
}

// Exclusion applies to stylesheets, while an element's own attribute keeps its declarations:
// color: blue stays although color is excluded. Names compare without regard to case, so color
// also removes COLOR, and MARGIN removes both Margin and margin, important or not. Custom
// properties are the exception, as CSS treats their names as case-sensitive: excluding --x leaves
// --X. An element left with no declarations gets no style attribute.
INSTANTIATE_TEST_SUITE_P(
    ExcludedProperties, InlineDocument,
    ::testing::Values(
        DocumentCase{"LeftOutOfEveryRule",
                     "<style>p{color:red;margin:0} .a{COLOR:blue;padding:0}</style>"
                     "<p class=a>t</p>",
                     excluding({"color"}),
                     body("<p class=\"a\" style=\"margin: 0;padding: 0;\">t</p>")},
        // An excluded declaration does not win: the element keeps what the others give it.
        DocumentCase{"ExcludedImportantDoesNotWin",
                     "<style>p{Margin:1px !important} p{margin:2px;padding:0}</style><p>t</p>",
                     excluding({"MARGIN", "padding"}), body("<p>t</p>")},
        DocumentCase{"StyleAttributeKeepsItsOwn",
                     "<style>p{color:red;margin:0}</style><p style=\"color: blue\">t</p>",
                     excluding({"color"}), body("<p style=\"margin: 0;color: blue\">t</p>")},
        DocumentCase{"CustomPropertiesAsWritten", "<style>p{--X:1;--x:2}</style><p>t</p>",
                     excluding({"--x"}), body("<p style=\"--X: 1;\">t</p>")},
        DocumentCase{"NoAttributeFromAnExcludedWidth",
                     "<style>img{width:10px;height:5px}</style><img>",
                     [](InlinerOptions& o) {
                       // applyAttributes also writes sizes as HTML attributes: height:5px gives
                       // height="5", without the unit. The exclusion has to hold there too, so the
                       // excluded width turns up neither in the style nor as an attribute.
                       o.applyAttributes = true;
                       o.excludedProperties = {"width"};
                     },
                     body("<img style=\"height: 5px;\" height=\"5\">")}),
    [](const ::testing::TestParamInfo<DocumentCase>& info) { return info.param.name; });

// An element's own attribute has to be parsed when there is something to merge into it, and text
// that cannot be read then fails the whole call with the parser's message. A lone color without a
// colon fails that way in EndOfInput. The same text passes through untouched in
// HarmlessWithoutStyles, because the h1 rule does not match the p and nothing is merged.
INSTANTIATE_TEST_SUITE_P(
    MalformedStyleAttributes, InlineDocument,
    ::testing::Values(DocumentCase{"EndOfInput",
                                   "<style>p{color:red}</style><p style=\"color\">t</p>",
                                   {},
                                   "error: End of input"},
                      DocumentCase{"InvalidAtRule",
                                   "<style>p{color:red}</style><p style=\"@x y\">t</p>",
                                   {},
                                   "error: Invalid @ rule: x"},
                      DocumentCase{
                          "UnexpectedSemicolon",
                          "<style>p{color:red}</style><p style=\"*zoom: 1; color: red\">t</p>",
                          {},
                          "error: Unexpected token: Semicolon"},
                      DocumentCase{"HarmlessWithoutStyles",
                                   "<style>h1{color:red}</style><p style=\"color\">t</p>",
                                   {},
                                   body("<p style=\"color\">t</p>")}),
    [](const ::testing::TestParamInfo<DocumentCase>& info) { return info.param.name; });

// The counterpart of DocumentCase for inlineFragment, with one more field for the stylesheet that
// the caller passes as an argument.
struct FragmentCase {
  const char* name;
  const char* html;
  // Empty when the row passes no CSS, but not null: it is converted to a string_view, which needs
  // a valid string.
  const char* css;
  Configure configure;
  std::string expected;
};

class InlineFragment : public ::testing::TestWithParam<FragmentCase> {};

TEST_P(InlineFragment, WritesExpectedOutput) {
  const FragmentCase& c = GetParam();
  // The explicit string_view gives run an optional that holds a value, which sends even an empty
  // css to inlineFragment.
  EXPECT_EQ(run(c.html, c.configure, std::string_view(c.css)), c.expected) << c.html;
}

// Fragments come out without html, head or body, and selectors do not see those as ancestors
// either: body p matches nothing, while :root matches the top-level p and div. CSS ranks as style
// elements, then extraCss, then the caller's css, so red, green and blue for the same p end in
// blue. As in documents, each source is parsed by itself, and the unclosed comment in the style
// element swallows neither of the other two. A fragment has no head to hold at-rules, so
// keepAtRules writes none.
INSTANTIATE_TEST_SUITE_P(
    Cases, InlineFragment,
    ::testing::Values(
        FragmentCase{"NoWrapperMarkup",
                     "<p>a</p><p>b</p>",
                     "p{color:red}",
                     {},
                     "<p style=\"color: red;\">a</p><p style=\"color: red;\">b</p>"},
        FragmentCase{"PlainTextEscaped", "a < b & c", "", {}, "a &lt; b &amp; c"},
        FragmentCase{"RootMatchesTopLevelElements",
                     "<p>a</p><div><p>b</p></div>",
                     ":root{margin:0} body p{color:red}",
                     {},
                     "<p style=\"margin: 0;\">a</p><div style=\"margin: 0;\"><p>b</p></div>"},
        FragmentCase{"StyleElementsSupplyCss",
                     "<style>p{color:red}</style><p>a</p>",
                     "",
                     {},
                     "<p style=\"color: red;\">a</p>"},
        FragmentCase{"KeptStyleElement",
                     "<style data-parvane=keep>p{color:red}</style><p>a</p>",
                     "",
                     {},
                     "<style data-parvane=\"keep\">p{color:red}</style>"
                     "<p style=\"color: red;\">a</p>"},
        FragmentCase{"CallerCssWinsTies", "<style>p{color:red}</style><p>a</p>", "p{color:blue}",
                     extraCss("p{color:green}"), "<p style=\"color: blue;\">a</p>"},
        FragmentCase{"CallerCssParsedApartFromExtraCss", "<p>a</p>", "b}", extraCss("p{x:a"),
                     "<p style=\"x: a;\">a</p>"},
        FragmentCase{"UnclosedCommentInStyleKeepsTheOtherSources",
                     "<style>p{a:1}/*</style><p>a</p>", "p{c:3}", extraCss("p{b:2}"),
                     "<p style=\"a: 1;b: 2;c: 3;\">a</p>"},
        FragmentCase{"UniversalRuleWritesOnlyFragmentElements",
                     "<p>a</p>",
                     "*{margin:0}",
                     {},
                     "<p style=\"margin: 0;\">a</p>"},
        FragmentCase{"ForeignHtmlElementStays",
                     "<svg><html><circle/></html></svg>",
                     "",
                     {},
                     "<svg><html><circle></circle></html></svg>"},
        FragmentCase{"HtmlStartTagDropped", "<html lang=en><p>a</p>", "", {}, "<p>a</p>"},
        FragmentCase{"AtRulesNeverWritten", "<p>a</p>", "@media print{p{color:red}} p{margin:0}",
                     [](InlinerOptions& o) { o.keepAtRules = true; },
                     "<p style=\"margin: 0;\">a</p>"},
        FragmentCase{"KeepAtRulesWithoutStyleTagsInlinesNothing", "<p>a</p>", "p{margin:0}",
                     [](InlinerOptions& o) {
                       // The same pair of options that stops inlining in documents stops it here,
                       // the css argument included. As fragments carry no at-rules either, the
                       // input comes out unstyled and with nothing added.
                       o.keepAtRules = true;
                       o.inlineStyleTags = false;
                     },
                     "<p>a</p>"}),
    [](const ::testing::TestParamInfo<FragmentCase>& info) { return info.param.name; });

// The context decides which tags the parser accepts. A row read as body content loses its tr and
// td tags and leaves the text a; in tbody it stays a row and .x matches its cell. The context
// element is not in the tree that selectors see, so tbody td matches nothing even in a tbody
// context. With title the whole input is text, and its tags come out escaped. The name is captured
// as a pointer, so it has to outlive the row.
Configure fragmentContext(const char* name) {
  return [name](InlinerOptions& o) { o.fragmentContext = name; };
}

// Partials that only stand inside some element: as a body's content their table or select
// markup is dropped, in their own context it stays and is styled.
INSTANTIATE_TEST_SUITE_P(
    FragmentContext, InlineFragment,
    ::testing::Values(
        FragmentCase{"RowDroppedInBody", "<tr><td class=x>a</td></tr>", ".x{color:red}", {}, "a"},
        FragmentCase{"RowKeptInTbody", "<tr><td class=x>a</td></tr>", ".x{color:red}",
                     fragmentContext("tbody"),
                     "<tr><td class=\"x\" style=\"color: red;\">a</td></tr>"},
        FragmentCase{"CellsKeptInTr", "<td>a</td><th>b</th>", "td{color:red}",
                     fragmentContext("tr"), "<td style=\"color: red;\">a</td><th>b</th>"},
        FragmentCase{"TableGetsItsTbody", "<tr><td>a</td></tr>", "tbody{margin:0}",
                     fragmentContext("table"),
                     "<tbody style=\"margin: 0;\"><tr><td>a</td></tr></tbody>"},
        FragmentCase{"OptionsKeptInSelect", "<option>a<option selected>b", "option{color:red}",
                     fragmentContext("select"),
                     "<option style=\"color: red;\">a</option>"
                     "<option selected=\"\" style=\"color: red;\">b</option>"},
        // In a template the first tag decides how the rest is read, as in a browser.
        FragmentCase{"TemplateTakesRows", "<tr><td>b</td></tr><tr><td>c</td></tr>", "td{color:red}",
                     fragmentContext("template"),
                     "<tr><td style=\"color: red;\">b</td></tr>"
                     "<tr><td style=\"color: red;\">c</td></tr>"},
        FragmentCase{"TemplateTakesColumns", "<col span=2><col>", "col{width:10px}",
                     fragmentContext("template"),
                     "<col span=\"2\" style=\"width: 10px;\"><col style=\"width: 10px;\">"},
        FragmentCase{"TemplateTakesFlowContent", "<li>a</li><tr><td>b</td></tr>", "li{color:red}",
                     fragmentContext("template"), "<li style=\"color: red;\">a</li>b"},
        FragmentCase{"BodyAsToday", "<p>a</p><tr><td>b</td></tr>", "p{color:red}",
                     fragmentContext("body"), "<p style=\"color: red;\">a</p>b"},
        // The context element is not part of the fragment: nothing above the fragment matches.
        FragmentCase{"ContextIsNoAncestor", "<tr><td>a</td></tr>", "tbody td{color:red}",
                     fragmentContext("tbody"), "<tr><td>a</td></tr>"},
        FragmentCase{"TitleContextReadsText", "<b>a</b> &amp;", "b{color:red}",
                     fragmentContext("title"), "&lt;b&gt;a&lt;/b&gt; &amp;"},
        FragmentCase{"UnknownNameParsesAsBody", "<p>a</p><tr><td>b</td></tr>", "",
                     fragmentContext("my-partial"), "<p>a</p>b"}),
    [](const ::testing::TestParamInfo<FragmentCase>& info) { return info.param.name; });

// The same stylesheet kept with different names is parsed for each, not served from the cache
// of the other.
TEST(Inliner, KeptAtRuleNamesArePartOfTheParse) {
  // The document, and with it the stylesheet text, is the same in the four runs below, so the list
  // of names is the difference that the cache has to notice.
  const std::string html = "<style>@media a{} @font-face{} p{color:red}</style><p>x</p>";
  // Both lambdas capture by reference. That holds because run calls the callback before keeping
  // returns, so names is still alive when it is copied into the options.
  auto keeping = [&](std::vector<std::string> names) {
    return run(html, [&](InlinerOptions& o) {
      o.keepAtRules = true;
      o.keptAtRuleNames = names;
    });
  };
  // The inlined part is the same whichever at-rules are kept; the names affect the head alone.
  const std::string paragraph = "<body><p style=\"color: red;\">x</p></body></html>";
  EXPECT_EQ(keeping({"media"}), "<html><head><style>@media a{} </style></head>" + paragraph);
  EXPECT_EQ(keeping({"font-face"}), "<html><head><style>@font-face{} </style></head>" + paragraph);
  // An empty list sets no restriction, so both at-rules are kept, in source order. A list that
  // matches neither, as with page below, leaves the head without a style element.
  EXPECT_EQ(keeping({}), "<html><head><style>@media a{} @font-face{} </style></head>" + paragraph);
  EXPECT_EQ(keeping({"page"}), "<html><head></head>" + paragraph);
}

Configure pseudoElements() {
  return [](InlinerOptions& o) { o.inlinePseudoElements = true; };
}

// Generated content becomes a real span, first in the element for ::before and last for ::after,
// styled with the pseudo-element's winning declarations other than content. Strings are decoded
// and joined: \AB is U+00AB, the UTF-8 bytes C2 AB; after \BB the first of the two spaces ends the
// escape, the second is text, and the separate '!' is appended. In Cascade the id's content beats
// the class's, and the important padding of 0 beats the later 1px. Content that is absent, none,
// or a counter, attr or url yields no span.
INSTANTIATE_TEST_SUITE_P(
    PseudoElements, InlineFragment,
    ::testing::Values(
        FragmentCase{"SpansFirstAndLast", "<p class=q>a<b>b</b></p>",
                     ".q::before{content:'\\AB';color:red} .q:after{content:\"\\BB  x\" '!'}",
                     pseudoElements(),
                     "<p class=\"q\"><span style=\"color: red;\">\xC2\xAB</span>a<b>b</b>"
                     "<span>\xC2\xBB x!</span></p>"},
        FragmentCase{
            "Off", "<p class=q>a</p>", ".q::before{content:'x'}", {}, "<p class=\"q\">a</p>"},
        // The pseudo-element's declarations cascade as an element's: the more specific content
        // wins, and a rule without content still gives its declarations.
        FragmentCase{"Cascade", "<p id=i class=q>a</p>",
                     "#i::before{content:'id'} .q::before{content:'class';margin:0} "
                     "p::before{padding:0 !important} p::before{padding:1px}",
                     pseudoElements(),
                     "<p class=\"q\" id=\"i\"><span style=\"padding: 0 !important;margin: 0;\">"
                     "id</span>a</p>"},
        FragmentCase{"NothingWithoutContentOrWithNone", "<p>a</p><div>b</div>",
                     "p::before{color:red} div::after{content:none;color:red}", pseudoElements(),
                     "<p>a</p><div>b</div>"},
        FragmentCase{"TextEscapedAsText", "<p>a</p>", "p::before{content:'<b>&'}", pseudoElements(),
                     "<p><span>&lt;b&gt;&amp;</span>a</p>"},
        FragmentCase{"UnsupportedContentLeftAlone", "<p>a</p>",
                     "p::before{content:counter(x)} p::after{content:attr(title)} "
                     "p::after{content:url(a.png)}",
                     pseudoElements(), "<p>a</p>"},
        // No span where a browser shows no generated content, or where parsing would move it.
        FragmentCase{"NotInVoidTableOrRawTextElements",
                     "<table><tr><td>a</td></tr></table><br><textarea>t</textarea>",
                     "*::before{content:'x'}", pseudoElements(),
                     "<table><tbody><tr><td><span>x</span>a</td></tr></tbody></table><br>"
                     "<textarea>t</textarea>"},
        FragmentCase{"OriginatingSelectorOfAnyElement", "<div><p>a</p></div>",
                     "div > ::before{content:'x'}", pseudoElements(),
                     "<div><p><span>x</span>a</p></div>"}),
    [](const ::testing::TestParamInfo<FragmentCase>& info) { return info.param.name; });

// The client's own ::before would show the text a second time: only what is not written as an
// element is kept for it.
TEST(Inliner, KeptUninlinableRulesLeaveOutTheWrittenPseudoElements) {
  // Selector lists are split for this: the p::before half of the first rule becomes the span and
  // a:hover alone is kept. p::after asks for a counter, which is not written as a span, so its
  // rule stays for the client. a:hover::before depends on state and is kept as well. The last
  // p::before rule has no content of its own, but its color joins the span that the first rule
  // creates.
  std::string html =
      run("<style>p::before, a:hover { content: 'x' } p::after { content: counter(n) } "
          "a:hover::before { content: 'y' } p::before { color: red }</style><p>a</p>",
          [](InlinerOptions& o) {
            o.inlinePseudoElements = true;
            o.keepUninlinable = true;
          });
  EXPECT_EQ(html,
            "<html><head><style>a:hover{content: 'x'} p::after{content: counter(n)} "
            "a:hover::before{content: 'y'} </style></head><body><p><span style=\"color: red;\">"
            "x</span>a</p></body></html>");
}

// The universal selector also matches html, head and title. The spans have to appear in body and p
// alone: a span cannot stand in a head, where the parser would end the head at it, and a title
// holds only text.
TEST(Inliner, PseudoElementsSkipTheHead) {
  std::string html =
      run("<html><head><title>t</title></head><body><p>a</p></body></html>", [](InlinerOptions& o) {
        o.inlinePseudoElements = true;
        o.extraCss = "*::before{content:'x'}";
      });
  EXPECT_EQ(html,
            "<html><head><title>t</title></head><body><span>x</span><p><span>x</span>a</p>"
            "</body></html>");
}

// Rows with an empty configure rely on these defaults, so a changed default shows up here by name
// and not just as many differing outputs.
TEST(Inliner, DefaultOptions) {
  InlinerOptions options;
  EXPECT_TRUE(options.inlineStyleTags);
  EXPECT_TRUE(options.loadRemoteStylesheets);
  // Joined with ||, so a single flag that defaults to on is enough to fail the check, though the
  // message does not tell which one.
  EXPECT_FALSE(options.keepStyleTags || options.keepLinkTags || options.keepAtRules ||
               options.minifyCss);
  // extraCss has to be unset here, which is more than being empty: an optional that holds an empty
  // string would fail the check.
  EXPECT_FALSE(options.baseUrl || options.cache || options.extraCss);
  EXPECT_EQ(options.preallocateNodeCapacity, 32u);
  EXPECT_NE(options.loader, nullptr);
}

// The counter sits in the loader, so the test keeps its own shared_ptr to read it after the
// options have been moved into the inliner. Two successful calls with one load mean that the
// second took a.css from the cache.
TEST(Inliner, SharedCacheLoadsALocationOnce) {
  auto loader = std::make_shared<MemoryLoader>(
      std::map<std::string, std::string, std::less<>>{{"a.css", "p{color:blue}"}});
  InlinerOptions options;
  options.loader = loader;
  options.cache = std::make_shared<LoadedStylesheetCache>(4);
  Inliner inliner(std::move(options));
  const char* html = "<link rel=stylesheet href=a.css><p>t</p>";
  ASSERT_TRUE(inliner.inlineDocument(html).ok());
  ASSERT_TRUE(inliner.inlineDocument(html).ok());
  EXPECT_EQ(loader->loads, 1);
}

// Opened in binary mode so that line endings arrive unchanged on each platform. A file that cannot
// be opened gives an empty string and no error.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// Outlook's conditional comments hold style elements of their own, which are comment text.
std::string withoutComments(std::string_view html) {
  // Copies the stretches between comments and jumps over the comments. Take the letter a, a
  // comment holding b, then the letter c: the opener is found at 1 and "a" is copied, the end
  // marker is found at 6, pos moves to 9, and the tail "c" is added, which gives "ac".
  std::string result;
  std::size_t pos = 0;
  while (pos < html.size()) {
    std::size_t open = html.find("<!--", pos);
    if (open == std::string_view::npos) break;
    result.append(html.substr(pos, open - pos));
    // The search starts behind the four characters of the opener, so the opener's own dashes
    // cannot serve as part of the end marker.
    std::size_t close = html.find("-->", open + 4);
    // An unclosed comment runs to the end of the text: pos becomes html.size(), the loop ends and
    // nothing more is copied.
    pos = close == std::string_view::npos ? html.size() : close + 3;
  }
  // Text is left here when the loop stopped for want of another opener. It is the part after the
  // last comment, or the whole input when there is no comment.
  if (pos < html.size()) result.append(html.substr(pos));
  return result;
}

// A broad check on real templates with loose expectations: each call succeeds, no style element is
// left outside comments, and at least one style attribute appears.
TEST(Inliner, CorpusTemplatesInlineAndLoseTheirStyleElements) {
  PARVANE_SKIP_WITHOUT_TEST_DATA("corpus");
  const std::filesystem::path corpus = test_data::directory() / "corpus";
  ASSERT_TRUE(std::filesystem::exists(corpus)) << corpus;
  InlinerOptions options;
  // Linked sheets are not loaded, so the outcome depends on the template files alone and not on
  // what their links point to.
  options.loadRemoteStylesheets = false;
  Inliner inliner(std::move(options));
  int templates = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus)) {
    if (entry.path().extension() != ".html") continue;
    ++templates;
    std::string html = readFile(entry.path());
    Result<std::string> result = inliner.inlineDocument(html);
    ASSERT_TRUE(result.ok()) << entry.path() << ": " << result.error().display();
    EXPECT_EQ(withoutComments(result.value()).find("<style"), std::string::npos) << entry.path();
    EXPECT_NE(result.value().find("style=\""), std::string::npos) << entry.path();
  }
  // Without this check a folder with no templates would pass, as the loop would have verified
  // nothing.
  EXPECT_GT(templates, 0);
}

// A document of several MiB leaves most of its style map's room unused, which is given back
// before the output is written: a piece repeated that often must come out as the piece alone,
// repeated, with its elements that collect more declarations than their first rule gave them
// room for among the others.
TEST(Inliner, ALargeDocumentComesOutAsItsPiecesDo) {
  // The p with classes a and b collects from three rules: color from .a, margin from p, and an
  // important blue from .a.b that replaces the red. The div takes five declarations from the
  // single rule .b, and the i matches nothing. That mixes elements that go on collecting after
  // their first rule with one filled by a single rule and one that stays empty.
  const std::string css =
      ".a{color:red} p{margin:0} .b{padding:1px;border:0;font-size:2px;line-height:3px;width:4px}"
      " .a.b{color:blue !important}";
  const std::string piece = R"(<p class=a>x</p><p class="a b">y</p><div class=b>z</div><i></i>)";
  // Goes through inlineFragment because a fragment has no wrapper. The output of many copies can
  // then be expected to equal that many copies of the output, which a document's html, head and
  // body would break.
  std::string pieceOutput = run(piece, {}, css);
  // If the piece came out unstyled, the comparison below would still pass but say nothing about
  // the style map.
  ASSERT_NE(pieceOutput.find("style"), std::string::npos) << pieceOutput;
  // The piece is 63 bytes long and holds four elements, so 60,000 copies make 3,780,000 bytes and
  // 240,000 elements.
  constexpr std::size_t kRepeats = 60'000;
  std::string document;
  std::string expected;
  for (std::size_t i = 0; i < kRepeats; ++i) {
    document += piece;
    expected += pieceOutput;
  }
  // Compared with == inside EXPECT_TRUE, because EXPECT_EQ would print both strings, several
  // megabytes each, on a failure.
  EXPECT_TRUE(run(document, {}, css) == expected);
}

// A call that gives its tree back while the output is written must write what a call that keeps
// it does: on a piece whose tree the parser repairs with nodes made out of order (misnested
// formatting, foster-parented text), with foreign content, a template and comments, repeated
// until the document is large enough to release, under a head whose style element the output
// leaves out; and on the corpus bodies under one head.
TEST(Inliner, ReleasingTheTreeWhileWritingWritesTheSame) {
  // td b has two targets in each cell: the misnested b in the piece is closed inside the p, and
  // the parser repairs that by splitting it into one b before the p and one inside it.
  const std::string css = "p{margin:0} .a{color:red} td b{font-weight:700} i{color:blue}";
  std::vector<std::string> documents;
  const std::string piece =
      "<table><tr><td class=a>a<b>b<p>c</b>d</p></td></tr>x</table><!--c-->"
      "<svg><g><title>t</title></g></svg><template><i>t</i></template><p class=a>&amp;<br>q</p>";
  std::string repeated = "<!DOCTYPE html><html><head><style>" + css + "</style></head><body>";
  while (repeated.size() < (std::size_t{4} << 20)) repeated += piece;
  // The loop above stops at the first size of 4 MiB (4,194,304 bytes) or more, so before these
  // closing tags the text overshoots that by less than one piece.
  documents.push_back(repeated + "</body></html>");
  // An empty answer from missing() means the corpus can be used. Without it the test is not
  // skipped but runs on the repeated piece alone.
  if (test_data::missing("corpus").empty()) {
    std::vector<std::string> bodies;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(test_data::directory() / "corpus")) {
      if (entry.path().extension() != ".html") continue;
      std::string html = readFile(entry.path());
      // A body is taken from its opening tag to the end of the file, closing tags included. Files
      // without a body tag are passed over.
      std::size_t body = html.find("<body");
      if (body != std::string::npos) bodies.push_back(html.substr(body));
    }
    // Directory iteration has no defined order, so sorting makes the generated document the same
    // in each run.
    std::sort(bodies.begin(), bodies.end());
    std::string generated = "<!DOCTYPE html><html><head><style>" + css + "</style></head>";
    // Goes round the bodies until 8 MiB is reached; with three bodies, i = 4 takes the second one
    // again. The empty check guards both the modulo by bodies.size() and a loop that would
    // otherwise not end.
    for (std::size_t i = 0; !bodies.empty() && generated.size() < (std::size_t{8} << 20); ++i) {
      generated += bodies[i % bodies.size()];
    }
    documents.push_back(std::move(generated));
  }
  InlinerOptions options;
  options.loadRemoteStylesheets = false;
  Inliner inliner(std::move(options));
  for (const std::string& html : documents) {
    Result<std::string> kept = inliner.inlineDocument(html);
    // The same inliner makes both calls, so the option set here is the one difference between
    // them. The call above keeps its tree.
    Result<std::string> released =
        inliner.inlineDocument(html, CallOptions{.releaseTreeWhileWriting = true});
    ASSERT_TRUE(kept.ok() && released.ok());
    EXPECT_TRUE(kept.value() == released.value()) << html.size() << " bytes";
  }
}

// A batch that shares stylesheets takes their parses and compiled selectors from the cache that
// every inliner shares; each document must come out as it does from an inliner with an empty
// cache of its own.
TEST(Inliner, CachedStylesheetsGiveTheOutputOfAFreshInliner) {
  PARVANE_SKIP_WITHOUT_TEST_DATA("corpus");
  const std::filesystem::path corpus = test_data::directory() / "corpus";
  std::vector<std::string> documents;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus)) {
    if (entry.path().extension() == ".html") documents.push_back(readFile(entry.path()));
  }
  ASSERT_FALSE(documents.empty());
  // Generated documents: the first template's head, with its stylesheet, over every body.
  const std::string& first = documents.front();
  // Copied out before the loop below appends to documents, since growth can move the strings and
  // leave the reference first dangling. If the first template has no body tag, find returns npos
  // and substr takes its whole text as the head.
  std::string head = first.substr(0, first.find("<body"));
  // count is fixed before the loop appends. Testing documents.size() instead would also visit the
  // generated documents, each of which adds another, and the loop would not end.
  for (std::size_t i = 0, count = documents.size(); i < count; ++i) {
    std::size_t body = documents[i].find("<body");
    if (body != std::string::npos) documents.push_back(head + documents[i].substr(body));
  }
  // Applied to the shared and the fresh options alike, which leaves the cache as the difference
  // between the two inliners.
  auto configure = [](InlinerOptions& options) {
    options.loadRemoteStylesheets = false;
    options.keepAtRules = true;
  };
  InlinerOptions sharedOptions;
  configure(sharedOptions);
  Inliner shared(std::move(sharedOptions));
  // Reuse is exercised over two distances: the generated documents repeat one head within a round,
  // and the second round meets the stylesheets of the first again after the other documents have
  // gone through.
  for (int round = 0; round < 2; ++round) {
    for (const std::string& html : documents) {
      InlinerOptions freshOptions;
      configure(freshOptions);
      // The cache is made for this one inliner and dropped with it, so a parse here cannot come
      // from an earlier document.
      Inliner fresh(std::move(freshOptions), std::make_shared<ParsedStylesheetCache>(1, 1 << 20));
      Result<std::string> expected = fresh.inlineDocument(html);
      Result<std::string> actual = shared.inlineDocument(html);
      // value() is read below from both results, so either failure has to end the test first.
      ASSERT_TRUE(expected.ok() && actual.ok());
      EXPECT_EQ(actual.value(), expected.value());
    }
  }
}

// Selectors are compiled once per stylesheet, ahead of any document; those naming elements or
// attributes outside the static names are compiled again for each document, whose own names
// decide what they match. Documents sharing one stylesheet but carrying different such names, in
// different orders, must each come out as from an empty cache.
TEST(Inliner, SharedCompiledSelectorsMatchEachDocumentsOwnNames) {
  // The rules set different declarations, several with made-up names such as a: b, so a selector
  // that matches wrongly leaves its own trace in the style attribute. The selectors vary in what
  // depends on names: letter case (X-CARD, foreignObject), an attribute value with the i flag,
  // :has, :is, :nth-child with of, sibling combinators and a namespace wildcard.
  const std::string head = R"(<html><head><style>
    x-card { color: red } x-card.a, X-CARD b { margin: 0 } [data-k] { padding: 1px }
    [data-k="v" i] p { border: 0 } div:has(> x-note) { color: blue } :is(x-note, p) em { a: b }
    x-card ~ p, section x-note + p { c: d } p:nth-child(odd of [data-k]) { e: f }
    svg foreignObject, svg feFlood { g: h } .a { i: j } *|x-card { k: l }
    </style></head><body>)";
  // The first body has none of the custom names, and the others bring them in different orders and
  // combinations, down to an x-other that no selector mentions. A match decided with the names of
  // one document would therefore tend to go wrong in the next.
  const char* bodies[] = {
      "<p>plain</p><div class=a>no custom names</div>",
      "<x-card class=a><b>one</b></x-card><p data-k=V>k</p><p>after</p>",
      "<p data-k>first</p><x-note><em>n</em></x-note><p>next</p><div><x-note></x-note></div>",
      "<section><x-note></x-note><p data-k=v>s</p></section><x-card></x-card><p>t</p>",
      "<svg><foreignObject><p>f</p></foreignObject><feFlood/></svg><X-Card class=a></X-Card>",
      "<div data-k><x-other></x-other><x-card><b>c</b></x-card></div><p><em>e</em></p>",
  };
  InlinerOptions sharedOptions;
  sharedOptions.loadRemoteStylesheets = false;
  Inliner shared(std::move(sharedOptions));
  // In the second round even the first body is matched after each of the others has been through
  // the shared inliner, so the order of the list cannot hide a leftover.
  for (int round = 0; round < 2; ++round) {
    for (const char* body : bodies) {
      std::string html = head + body + "</body></html>";
      InlinerOptions freshOptions;
      freshOptions.loadRemoteStylesheets = false;
      // With an empty cache of its own this inliner parses and compiles for the one document,
      // which makes its output the reference for the shared one.
      Inliner fresh(std::move(freshOptions), std::make_shared<ParsedStylesheetCache>(1, 1 << 20));
      Result<std::string> expected = fresh.inlineDocument(html);
      Result<std::string> actual = shared.inlineDocument(html);
      ASSERT_TRUE(expected.ok() && actual.ok());
      // The body is printed with a mismatch because the head is the same in each case and would
      // not tell which document failed.
      EXPECT_EQ(actual.value(), expected.value()) << body;
    }
  }
}

}  // namespace
}  // namespace parvane
