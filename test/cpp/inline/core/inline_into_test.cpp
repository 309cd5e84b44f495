#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/test_data_dir.h"
#include "inline/sources/parsed_stylesheet_cache.h"
#include "parvane/parvane.h"

namespace parvane {
namespace {

// This repository's example and rendering fixtures, and the corpus when it is there.
std::vector<std::string> sampleDocuments() {
  std::vector<std::filesystem::path> paths;
  const std::filesystem::path source(PARVANE_SOURCE_DIR);
  for (const std::filesystem::path& folder :
       {source / "examples", source / "test" / "render" / "fixtures",
        test_data::directory() / "corpus"}) {
    if (!std::filesystem::exists(folder)) continue;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
      if (entry.path().extension() == ".html") paths.push_back(entry.path());
    }
  }
  std::sort(paths.begin(), paths.end());
  std::vector<std::string> documents;
  for (const std::filesystem::path& path : paths) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    documents.push_back(contents.str());
  }
  return documents;
}

// One output string kept across calls, which leave in it whatever the previous call wrote and
// its room, gives what a fresh string per call gives: through the plain pipeline, the code block
// shield, the report, and fragments, with invalid UTF-8 in the CSS repaired.
TEST(InlineInto, KeptOutputMatchesAFreshOne) {
  std::vector<std::string> documents = sampleDocuments();
  ASSERT_FALSE(documents.empty());
  // The largest first, so that later calls write into room left by a longer text.
  std::sort(documents.begin(), documents.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  documents.push_back("");
  documents.push_back("<p class=a>{{x}}</p>");

  InlinerOptions plain;
  plain.loadRemoteStylesheets = false;
  InlinerOptions codeBlocks = plain;
  codeBlocks.codeBlocks = {{"{{", "}}"}};
  InlinerOptions kept = plain;
  kept.keepAtRules = true;
  kept.extraCss = "@media print{p{color:\xff}} .a{color:red}";

  std::string output = "left over from an earlier call";
  for (const InlinerOptions& options : {plain, codeBlocks, kept}) {
    Inliner inliner(options);
    for (const std::string& html : documents) {
      Result<std::string> fresh = inliner.inlineDocument(html);
      ASSERT_TRUE(fresh.ok());
      Result<std::string> into = inliner.inlineDocument(html, {.output = &output});
      ASSERT_TRUE(into.ok());
      EXPECT_EQ(output, fresh.value());
      EXPECT_EQ(into.value(), "") << "the output went to the caller's string";

      InlineReport freshReport;
      InlineReport keptReport;
      ASSERT_TRUE(inliner.inlineDocument(html, {.report = &freshReport}).ok());
      ASSERT_TRUE(inliner.inlineDocument(html, {.output = &output, .report = &keptReport}).ok());
      EXPECT_EQ(output, fresh.value());
      EXPECT_EQ(keptReport.dropped.size(), freshReport.dropped.size());
      EXPECT_EQ(keptReport.unmatched.size(), freshReport.unmatched.size());
      EXPECT_EQ(keptReport.properties.size(), freshReport.properties.size());

      Result<std::string> fragment = inliner.inlineFragment(html, "p{margin:0}");
      ASSERT_TRUE(fragment.ok());
      InlineReport fragmentReport;
      ASSERT_TRUE(
          inliner
              .inlineFragment(html, "p{margin:0}", {.output = &output, .report = &fragmentReport})
              .ok());
      EXPECT_EQ(output, fragment.value());
    }
  }
}

// A call that meets a stylesheet first formats the texts of the declarations it writes itself;
// later calls use the texts formatted once with the stylesheet. Both write the same, minified or
// not, with several stylesheets numbered one after another: two style elements and extra CSS.
TEST(InlineInto, LaterCallsOnAStylesheetWriteWhatTheFirstWrote) {
  std::vector<std::string> documents = sampleDocuments();
  ASSERT_FALSE(documents.empty());
  documents.push_back(
      "<style>p{color:red;margin:0 auto}.a{font-family:\"A B\", serif}</style>"
      "<style>.a{color:blue !important}p{padding:1px}</style>"
      "<p class=a style=\"top:0\">x</p><p>y</p>");
  for (bool minify : {false, true}) {
    InlinerOptions options;
    options.loadRemoteStylesheets = false;
    options.minifyCss = minify;
    options.extraCss = "p{border:0} .a{color:green}";
    Inliner inliner(options, std::make_shared<ParsedStylesheetCache>(256, 8 << 20));
    for (const std::string& html : documents) {
      Result<std::string> first = inliner.inlineDocument(html);
      ASSERT_TRUE(first.ok());
      for (int call = 0; call < 2; ++call) {
        Result<std::string> later = inliner.inlineDocument(html);
        ASSERT_TRUE(later.ok());
        EXPECT_EQ(later.value(), first.value()) << "minify: " << minify;
      }
    }
  }
}

}  // namespace
}  // namespace parvane
