// The presentational attributes written for mail clients from an element's style attribute: which
// elements take which attribute, which values translate, which declaration wins, and that an
// attribute already there is never written over.
#include "inline/mail/mail_attributes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cpp/html/dom/hand_built_document.h"

namespace parvane {
namespace {

// One row of the tables below. The trailing lambda of each suite turns the name into the test's
// name, so it has to be unique within its suite and made of letters, digits or underscores. The
// last two fields have defaults, which lets a row for a plain HTML element stop after the expected
// text.
struct Case {
  const char* name;
  const char* element;
  const char* style;
  // Compared character for character, including the space in front of each attribute and the
  // double quotes. An empty string means that nothing at all may be written.
  const char* written;  // what follows the element's own attributes
  // Set on the element before the call. They don't show up in the expected text, because the
  // output string receives only what the call adds.
  std::vector<parvane::testing::HandBuiltDocument::Attr> attributes = {};
  Atom ns = ns::html;
};

class MailAttributes : public ::testing::TestWithParam<Case> {};

// Builds a single element under the document node by hand, so no HTML parser can alter a td or tr
// that has no table around it. The style text is passed as an argument of its own and isn't among
// the element's attributes.
TEST_P(MailAttributes, WritesTheAttributesTheStyleImplies) {
  const Case& c = GetParam();
  parvane::testing::HandBuiltDocument b;
  NodeId id = b.element(kDocumentNode, c.element, c.attributes, c.ns);
  std::string out;
  writeMailAttributes(out, b.document().node(id).asElement()->element, c.style);
  EXPECT_EQ(out, c.written) << c.style;
}

// A px value loses its unit, so 10.5px becomes 10.5, while a percentage keeps its sign. The value
// has to be one unsigned token with one of these two units: 10, +10px, 10px 5px and calc(10px) all
// write nothing. The img, table, td and th rows take dimensions, whereas tr and p don't.
INSTANTIATE_TEST_SUITE_P(
    Dimensions, MailAttributes,
    ::testing::Values(
        Case{"PxBecomesTheBareNumber", "img", "width: 600px; height: 300px",
             " width=\"600\" height=\"300\""},
        Case{"PercentStaysAsWritten", "td", "width: 50%", " width=\"50%\""},
        Case{"UnitInAnyCase", "table", "width: 600PX", " width=\"600\""},
        Case{"Zero", "th", "height: 0px", " height=\"0\""},
        Case{"FractionKept", "img", "width: 10.5px", " width=\"10.5\""},
        Case{"CommentsAroundTheValue", "img", "width: /* c */ 10px /* d */", " width=\"10\""},
        Case{"PropertyNameInAnyCase", "img", "WIDTH: 10px", " width=\"10\""},
        Case{"OtherUnitsGiveNone", "img", "width: 10em; height: 2in", ""},
        Case{"AutoGivesNone", "img", "width: auto", ""},
        Case{"UnitlessNumberGivesNone", "img", "width: 10", ""},
        Case{"NegativeGivesNone", "img", "width: -10px", ""},
        Case{"SignedGivesNone", "img", "width: +10px", ""},
        Case{"TwoTokensGiveNone", "img", "width: 10px 5px", ""},
        Case{"FunctionGivesNone", "img", "width: calc(10px)", ""},
        Case{"TrParagraphAndDivTakeNoDimensions", "tr", "width: 10px; height: 5px", ""},
        Case{"ParagraphTakesNothing", "p", "width: 100px; background-color: red; text-align: left",
             ""}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// A colour counts as three or six hex digits or as a known name, and is copied with its case
// unchanged (Navy, #A0b1C2). In the shorthand, only a colour standing by itself in the last
// comma-separated layer is used: "url(a.png), blue" gives blue, but "red, url(a.png)" gives
// nothing, since its last layer is just an image.
INSTANTIATE_TEST_SUITE_P(
    Bgcolor, MailAttributes,
    ::testing::Values(
        Case{"ThreeDigitHex", "table", "background-color: #fff", " bgcolor=\"#fff\""},
        Case{"SixDigitHex", "tr", "background-color: #A0b1C2", " bgcolor=\"#A0b1C2\""},
        Case{"NamedColour", "td", "background-color: Navy", " bgcolor=\"Navy\""},
        Case{"FourDigitHexGivesNone", "td", "background-color: #ffff", ""},
        Case{"EightDigitHexGivesNone", "td", "background-color: #ffffff80", ""},
        Case{"NotHexGivesNone", "td", "background-color: #abcdeg", ""},
        Case{"ColourFunctionGivesNone", "td", "background-color: rgb(1, 2, 3)", ""},
        Case{"UnknownNameGivesNone", "td", "background-color: reddish", ""},
        Case{"ShorthandColourAmongOthers", "td", "background: #333 url(x.png) no-repeat",
             " bgcolor=\"#333\""},
        Case{"ShorthandColourAfterAnImage", "td", "background: url(a.png) red", " bgcolor=\"red\""},
        Case{"ShorthandColourOfTheLastLayer", "td", "background: url(a.png), blue",
             " bgcolor=\"blue\""},
        Case{"ShorthandColourOnlyInTheLastLayer", "td", "background: red, url(a.png)", ""},
        Case{"ShorthandWithoutColour", "td", "background: url(x.png)", ""},
        Case{"ColourInsideAFunctionIsNone", "td", "background: linear-gradient(red, blue)", ""},
        // background-color and the shorthand set one colour: the later declaration decides.
        Case{"ShorthandAfterTheLonghand", "td", "background-color: red; background: url(a.png)",
             ""},
        Case{"LonghandAfterTheShorthand", "td", "background: url(a.png); background-color: red",
             " bgcolor=\"red\""},
        Case{"ImageTakesNoBgcolor", "img", "background-color: red", ""}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// Unlike a colour name, an alignment keyword is written in lower case however the style spells it,
// so RIGHT becomes right. Values outside the accepted keywords, such as start, text-top or a
// length, write nothing.
INSTANTIATE_TEST_SUITE_P(
    Alignment, MailAttributes,
    ::testing::Values(
        Case{"TextAlignKeyword", "td", "text-align: center", " align=\"center\""},
        Case{"KeywordWrittenInLowerCase", "th", "text-align: RIGHT", " align=\"right\""},
        Case{"Justify", "tbody", "text-align: justify", " align=\"justify\""},
        Case{"OtherTextAlignGivesNone", "td", "text-align: start", ""},
        Case{"VerticalAlignKeyword", "tr", "vertical-align: middle", " valign=\"middle\""},
        Case{"Baseline", "thead", "vertical-align: baseline", " valign=\"baseline\""},
        Case{"LengthGivesNoValign", "td", "vertical-align: 2px", ""},
        Case{"TextTopGivesNoValign", "td", "vertical-align: text-top", ""},
        // A table's align places the table, not its text.
        Case{"TableTakesNoAlign", "table", "text-align: center; vertical-align: top", ""},
        Case{"ImageTakesNoAlign", "img", "text-align: center", ""}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// The winner is chosen before its value is translated. For "width: 10px; width: auto" the second
// declaration wins, auto has no attribute form, and the result is empty instead of width 10. The
// last row declares its properties in reverse to show that the output order is fixed: width,
// height, bgcolor, align, valign.
INSTANTIATE_TEST_SUITE_P(
    WhichDeclarationCounts, MailAttributes,
    ::testing::Values(
        Case{"TheLastOne", "td", "width: 10px; width: 20px", " width=\"20\""},
        Case{"AnImportantOneOverALaterOne", "td", "width: 10px !important; width: 20px",
             " width=\"10\""},
        Case{"TheLastImportantOne", "td", "width: 10px !important; width: 20px ! IMPORTANT",
             " width=\"20\""},
        // The winner gives no attribute: an earlier value that would is not used instead.
        Case{"AWinnerWithoutAnAttribute", "td", "width: 10px; width: auto", ""},
        Case{"MalformedDeclarationsSkipped", "td", "color; width: 5px; ;height", " width=\"5\""},
        Case{"AllInOrder", "td",
             "vertical-align: top; text-align: left; background-color: red; height: 2px; "
             "width: 1px",
             " width=\"1\" height=\"2\" bgcolor=\"red\" align=\"left\" valign=\"top\""}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// Each attribute is decided separately: with width and bgcolor already on the cell, the same style
// still adds height and align. The two SVG rows differ in name only, and the second shows that the
// namespace is checked too, because an HTML td would get width 10.
INSTANTIATE_TEST_SUITE_P(
    ElementsAndTheirAttributes, MailAttributes,
    ::testing::Values(
        Case{"PresentAttributesStay",
             "td",
             "width: 10px; height: 5px; background-color: red; text-align: left",
             " height=\"5\" align=\"left\"",
             {{"width", "600"}, {"bgcolor", "blue"}}},
        Case{"SvgElementTakesNothing", "svg", "width: 10px", "", {}, ns::svg},
        Case{"SvgNamedLikeATableCellTakesNothing", "td", "width: 10px", "", {}, ns::svg}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
}  // namespace parvane
