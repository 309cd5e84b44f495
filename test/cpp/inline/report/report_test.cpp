/*
 * Runs small HTML inputs through an Inliner and checks the InlineReport it fills: the rules it
 * dropped and why, the at-rules it kept, the selectors that matched nothing and the properties it
 * wrote. Most tests set options, pass a document to reportOf and compare the returned lists, with
 * droppedLines flattening the dropped rules where the whole list matters. The fragment test drives
 * an Inliner directly, as reportOf only handles documents. Expected lists are compared by
 * position, so the order of entries is part of what is tested.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parvane/parvane.h"

namespace parvane {
namespace {

// Inlines the document twice, with and without a report, and expects equal output, so each test
// that calls this also checks that asking for a report doesn't change the result. The options are
// taken by value, which leaves a caller's copy untouched unless it is moved in.
InlineReport reportOf(std::string_view html, InlinerOptions options = {}) {
  // Overrides whatever the caller chose, so that no test here depends on the network.
  options.loadRemoteStylesheets = false;
  Inliner inliner(std::move(options));
  InlineReport report;
  Result<std::string> inlined = inliner.inlineDocument(html, {.report = &report});
  EXPECT_TRUE(inlined) << html;
  // EXPECT_TRUE lets the function go on after a failure, so the value may be read only behind this
  // check.
  if (inlined) {
    EXPECT_EQ(inlined.value(), inliner.inlineDocument(html).value());
  }
  return report;
}

// One string per rule lets a single vector comparison cover reason, text, detail, style index and
// order together. An empty detail still leaves its brackets, as in "nested-rule & p [] style 1".
std::vector<std::string> droppedLines(const InlineReport& report) {
  std::vector<std::string> lines;
  for (const DroppedRule& rule : report.dropped) {
    lines.push_back(std::string(dropReasonName(rule.reason)) + " " + rule.text + " [" +
                    rule.detail + "] style " + std::to_string(rule.source.styleIndex));
  }
  return lines;
}

// Dropping works per selector: from "p, a::before" only a::before is listed. An at-rule is named
// by what precedes its block, and the style index counts style elements from 0.
TEST(InlineReport, NamesEachDroppedRuleWithItsReasonInSourceOrder) {
  InlineReport report = reportOf(
      "<style>@import 'fonts.css'; p, a::before { color: red } a:unknown-state { color: blue }"
      "</style><style>.card { & p { margin: 0 } } @media print { p { color: black } }"
      "p >> a { color: red }</style><p class=card>x</p>");
  EXPECT_EQ(droppedLines(report),
            (std::vector<std::string>{
                "at-rule-not-kept @import 'fonts.css' [import] style 0",
                "pseudo-element a::before [before] style 0",
                "unsupported-pseudo-class a:unknown-state [unknown-state] style 0",
                "nested-rule & p [] style 1",
                "at-rule-not-kept @media print [media] style 1",
                "invalid-selector p >> a [>] style 1",
            }));
}

// With resolveNesting, a rule that a limit of nesting skips is listed with the limit's name.
TEST(InlineReport, NestedRulesSkippedByALimitNameTheLimit) {
  // Opens 33 nested rules, .n0 to .n32. The first 32 fill the allowed depth, so .n32 is the one
  // reported.
  std::string deep = ".a { color: red; ";
  for (int i = 0; i < 33; ++i) deep += "& .n" + std::to_string(i) + " { ";
  deep += "margin: 0 ";
  for (int i = 0; i < 33; ++i) deep += "} ";
  deep += "}";
  // Each level doubles the selectors: a list of two under a list of two, and so on.
  std::string wide = ".b { ";
  // Twelve levels stay well under the depth limit, but the innermost list would resolve to 2^12 =
  // 4096 selectors, so the limit on selector bytes is reached instead.
  for (int i = 0; i < 12; ++i)
    wide += "& .x" + std::to_string(i) + ", & .y" + std::to_string(i) + " { ";
  wide += "padding: 0 ";
  for (int i = 0; i < 12; ++i) wide += "} ";
  wide += "}";
  InlinerOptions options;
  options.resolveNesting = true;
  InlineReport report =
      reportOf("<style>" + deep + wide + "</style><p class=a>x</p>", std::move(options));
  std::vector<std::string> reasons;
  for (const DroppedRule& rule : report.dropped) {
    EXPECT_EQ(rule.reason, DropReason::NestingLimit) << rule.text;
    reasons.push_back(rule.text + " [" + rule.detail + "]");
  }
  // Stops the test here if the count is off, since the lines below index into the vector. For the
  // wide rule only the ending is compared, which leaves open the level at which the byte limit
  // strikes.
  ASSERT_EQ(reasons.size(), 2u);
  EXPECT_EQ(reasons[0], "& .n32 [maxNestingDepth (32)]");
  EXPECT_TRUE(reasons[1].ends_with("[maxResolvedSelectorBytes (256 + 64 per byte of the rule)]"))
      << reasons[1];
}

// The two @media rules share one entry with two uses, although their conditions differ. The
// @import is dropped even with keepAtRules on.
TEST(InlineReport, KeptAtRulesAreCountedNotDropped) {
  InlinerOptions options;
  options.keepAtRules = true;
  InlineReport report = reportOf(
      "<style>@media print { p { color: red } } @media screen { p { color: blue } }"
      "@font-face { font-family: x } @import 'a.css';</style><p>x</p>",
      options);
  ASSERT_EQ(report.dropped.size(), 1u);
  EXPECT_EQ(report.dropped[0].text, "@import 'a.css'");
  ASSERT_EQ(report.atRules.size(), 2u);
  EXPECT_EQ(report.atRules[0].name, "media");
  EXPECT_EQ(report.atRules[0].uses, 2u);
  EXPECT_EQ(report.atRules[1].name, "font-face");
}

// The name list narrows keepAtRules: with only font-face in it, @media is dropped although
// at-rules are kept in general.
TEST(InlineReport, AtRulesOfUnlistedNamesAreDropped) {
  InlinerOptions options;
  options.keepAtRules = true;
  options.keptAtRuleNames = {"font-face"};
  InlineReport report = reportOf(
      "<style>@media print { p { color: red } } @font-face { font-family: x }</style><p>x</p>",
      options);
  ASSERT_EQ(report.dropped.size(), 1u);
  EXPECT_EQ(report.dropped[0].text, "@media print");
  ASSERT_EQ(report.atRules.size(), 1u);
  EXPECT_EQ(report.atRules[0].name, "font-face");
}

// The string content of p::before can be inlined, so that rule isn't listed. A counter is reported
// with its value as the detail, and ::first-line falls under the general pseudo-element reason
// despite the option.
TEST(InlineReport, PseudoElementContentThatIsNotTextIsReported) {
  InlinerOptions options;
  options.inlinePseudoElements = true;
  InlineReport report = reportOf(
      "<style>p::before { content: 'x' } p::after { content: counter(n) } p::first-line { x: y }"
      "</style><p>x</p>",
      options);
  ASSERT_EQ(report.dropped.size(), 2u);
  EXPECT_EQ(dropReasonName(report.dropped[0].reason), "unsupported-pseudo-content");
  EXPECT_EQ(report.dropped[0].text, "p::after");
  EXPECT_EQ(report.dropped[0].detail, "counter(n)");
  EXPECT_EQ(dropReasonName(report.dropped[1].reason), "pseudo-element");
}

// Matching is reported per selector, not per rule: p matches, so "p, .absent" contributes only
// .absent. The document's own style element comes before extraCss.
TEST(InlineReport, ListsUnmatchedSelectorsWithTheirSources) {
  InlinerOptions options;
  options.extraCss = "p, .absent { color: red } #none { color: blue }";
  InlineReport report = reportOf("<style>h1 { margin: 0 }</style><p>x</p>", options);
  ASSERT_EQ(report.unmatched.size(), 3u);
  EXPECT_EQ(report.unmatched[0].selector, "h1");
  EXPECT_EQ(report.unmatched[0].source.kind, CssSourceKind::StyleElement);
  EXPECT_EQ(report.unmatched[1].selector, ".absent");
  EXPECT_EQ(report.unmatched[1].source.kind, CssSourceKind::ExtraCss);
  EXPECT_EQ(report.unmatched[2].selector, "#none");
}

// A fragment's report names its own CSS after extraCss, and counts what it inlined, as a
// document's does; the fragment's output is the same with and without a report.
TEST(InlineReport, AFragmentIsReportedWithItsCssLast) {
  InlinerOptions options;
  options.loadRemoteStylesheets = false;
  options.extraCss = ".absent { margin: 0 }";
  Inliner inliner(std::move(options));
  const std::string_view html = "<style>h1 { color: red }</style><p>x</p>";
  const std::string_view css =
      "p { color: blue } li { color: green } @media print { p { top: 0 } }";
  InlineReport report;
  Result<std::string> inlined = inliner.inlineFragment(html, css, {.report = &report});
  ASSERT_TRUE(inlined);
  EXPECT_EQ(inlined.value(), inliner.inlineFragment(html, css).value());
  ASSERT_EQ(report.unmatched.size(), 3u);
  EXPECT_EQ(report.unmatched[0].source.kind, CssSourceKind::StyleElement);
  EXPECT_EQ(report.unmatched[1].source.kind, CssSourceKind::ExtraCss);
  EXPECT_EQ(report.unmatched[2].selector, "li");
  EXPECT_EQ(report.unmatched[2].source.kind, CssSourceKind::FragmentCss);
  EXPECT_EQ(sourceKindName(report.unmatched[2].source.kind), "css");
  ASSERT_EQ(report.dropped.size(), 1u);
  EXPECT_EQ(report.dropped[0].source.kind, CssSourceKind::FragmentCss);
  // Only the blue colour on the one paragraph counts. The top declaration sits in the dropped
  // @media rule and li matches nothing, so neither adds a property.
  ASSERT_EQ(report.properties.size(), 1u);
  EXPECT_EQ(report.properties[0].name, "color");
  EXPECT_EQ(report.properties[0].uses, 1u);
}

// All three paragraphs get COLOR and --Brand, and the first also gets color and display, which
// makes color 3 + 1 = 4. Ordinary property names are counted in lower case, while a custom
// property keeps its spelling.
TEST(InlineReport, CountsTheElementsEachInlinedPropertyIsWrittenOn) {
  InlineReport report = reportOf(
      "<style>p { COLOR: red; --Brand: x } .a { color: blue; display: flex }</style>"
      "<p class=a>1</p><p>2</p><p style='margin: 0'>3</p>");
  std::vector<std::string> counts;
  for (const FeatureUse& use : report.properties) {
    counts.push_back(use.name + "=" + std::to_string(use.uses));
  }
  // COLOR and color are two declarations on the first paragraph; the attribute's own margin is
  // not CSS of the stylesheet.
  EXPECT_EQ(counts, (std::vector<std::string>{"color=4", "--Brand=3", "display=1"}));
}

}  // namespace
}  // namespace parvane
