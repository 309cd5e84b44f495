// The cache of parsed stylesheets gives the same parse as parsing the text directly, whether the
// text is met for the first time, found again, evicted or shared between threads.

#include "inline/sources/parsed_stylesheet_cache.h"
#include "common/test_data.h"
#include "parvane/inliner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace parvane {
namespace {

constexpr css::StylesheetOptions kOptionCombinations[] = {
    {.keepAtRules = false, .inlineStyleTags = true},
    {.keepAtRules = true, .inlineStyleTags = true},
    {.keepAtRules = true, .inlineStyleTags = false},
};

void expectSameParse(const css::ParsedStylesheet& cached, const css::ParsedStylesheet& direct) {
  ASSERT_EQ(cached.rules.size(), direct.rules.size());
  for (std::size_t i = 0; i < direct.rules.size(); ++i) {
    EXPECT_EQ(cached.rules[i].selectorText, direct.rules[i].selectorText);
    auto cachedDeclarations = cached.declarationsOf(cached.rules[i]);
    auto directDeclarations = direct.declarationsOf(direct.rules[i]);
    ASSERT_EQ(cachedDeclarations.size(), directDeclarations.size());
    for (std::size_t d = 0; d < directDeclarations.size(); ++d) {
      EXPECT_EQ(cachedDeclarations[d].name.view(), directDeclarations[d].name.view());
      EXPECT_EQ(cachedDeclarations[d].value, directDeclarations[d].value);
    }
  }
  EXPECT_EQ(cached.atRuleText, direct.atRuleText);
}

void expectSameParse(const CachedStylesheet& cached, std::string_view css,
                     const css::StylesheetOptions& options) {
  expectSameParse(cached.stylesheet(), css::parseStylesheet(css, options));
}

// A few texts written for the cache, and the contents of every style element in the corpus when
// it is there.
std::vector<std::string> stylesheetTexts() {
  std::vector<std::string> texts = {
      "",
      "p { color: red }",
      "@media (max-width: 600px) { .a { color: blue } } .b { margin: 0 !important; }",
      "a { b: c } @font-face { font-family: x } d { e: f; g: h }",
  };
  const std::filesystem::path corpus = test_data::directory() / "corpus";
  if (!std::filesystem::exists(corpus)) return texts;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus)) {
    if (entry.path().extension() != ".html") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    std::string html = contents.str();
    for (std::size_t open = html.find("<style"); open != std::string::npos;
         open = html.find("<style", open + 1)) {
      std::size_t start = html.find('>', open);
      std::size_t end = html.find("</style>", start);
      if (start == std::string::npos || end == std::string::npos) break;
      texts.push_back(html.substr(start + 1, end - start - 1));
    }
  }
  return texts;
}

TEST(ParsedStylesheetCache, FirstAndRepeatedParsesMatchADirectParse) {
  std::vector<std::string> texts = stylesheetTexts();
  ParsedStylesheetCache cache(4, 1 << 20);
  for (int round = 0; round < 2; ++round) {
    for (const std::string& text : texts) {
      for (const css::StylesheetOptions& options : kOptionCombinations) {
        // Each text is parsed from a copy that is then destroyed: the cache keeps its own.
        auto first = cache.parse(std::string(text), options);
        auto again = cache.parse(text, options);
        EXPECT_EQ(first, again);
        expectSameParse(*again, text, options);
      }
    }
  }
}

TEST(ParsedStylesheetCache, OptionsArePartOfTheKey) {
  ParsedStylesheetCache cache(8, 1 << 20);
  std::string css = "@media print { a { b: c } } d { e: f }";
  auto dropping = cache.parse(css, kOptionCombinations[0]);
  auto keeping = cache.parse(css, kOptionCombinations[1]);
  EXPECT_NE(dropping, keeping);
  EXPECT_FALSE(dropping->stylesheet().atRuleText.has_value());
  EXPECT_TRUE(keeping->stylesheet().atRuleText.has_value());
  EXPECT_EQ(cache.size(), 2u);
}

TEST(ParsedStylesheetCache, BoundsEvictTheLeastRecentlyUsed) {
  const css::StylesheetOptions options;
  {
    ParsedStylesheetCache cache(2, 1 << 20);
    auto a = cache.parse("a { b: c }", options);
    cache.parse("d { e: f }", options);
    cache.parse("a { b: c }", options);  // now the most recent
    cache.parse("g { h: i }", options);  // evicts "d"
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_EQ(cache.parse("a { b: c }", options), a);
    // An evicted entry held by a caller stays whole.
    auto held = cache.parse("j { k: l }", options);
    cache.parse("m { n: o }", options);
    cache.parse("p { q: r }", options);
    expectSameParse(*held, "j { k: l }", options);
  }
  {
    // Byte bound: two texts of 10 bytes fit in 25, a third evicts the oldest; a text longer than
    // the bound is parsed but never kept.
    ParsedStylesheetCache cache(8, 25);
    auto a = cache.parse("a { b: c }", options);
    cache.parse("d { e: f }", options);
    cache.parse("g { h: i }", options);
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_NE(cache.parse("a { b: c }", options), a);
    std::string large = "x { y: z } x { y: z } x { y: z }";
    auto big = cache.parse(large, options);
    expectSameParse(*big, large, options);
    EXPECT_NE(cache.parse(large, options), big);
    EXPECT_EQ(cache.size(), 2u);
  }
}

// A batch that goes round the corpus, every style element of a few hundred templates, finds
// each text again on its second round with the bounds every Inliner shares: a least recently used
// cache that holds fewer than the batch's distinct texts would find none of them.
TEST(ParsedStylesheetCache, TheSharedBoundsHoldTheCorpusStylesheets) {
  PARVANE_SKIP_WITHOUT_TEST_DATA("corpus");
  std::vector<std::string> texts = stylesheetTexts();
  ParsedStylesheetCache cache(Inliner::kParsedStylesheetEntries, Inliner::kParsedStylesheetBytes);
  const css::StylesheetOptions options;
  std::vector<std::shared_ptr<const CachedStylesheet>> firstRound;
  for (const std::string& text : texts) firstRound.push_back(cache.parse(text, options));
  std::size_t parsedAgain = 0;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (cache.parse(texts[i], options) != firstRound[i]) ++parsedAgain;
  }
  EXPECT_EQ(parsedAgain, 0u) << "of " << texts.size() << " style texts";
}

// A stylesheet's declaration texts are formatted once it is requested a second time, as each
// call would format them itself; every thread that asks then shares the one formatting.
TEST(ParsedStylesheetCache, DeclarationTextsAreFormattedFromTheSecondRequestOn) {
  std::vector<std::string> texts = stylesheetTexts();
  for (bool minify : {false, true}) {
    for (const std::string& text : texts) {
      CachedStylesheet cached(text, {});
      ASSERT_EQ(cached.formattedDeclarations(minify), nullptr);
      const FormattedDeclarations* formatted = cached.formattedDeclarations(minify);
      ASSERT_NE(formatted, nullptr);
      EXPECT_EQ(cached.formattedDeclarations(minify), formatted);
      const std::vector<css::Declaration>& declarations = cached.stylesheet().declarations;
      ASSERT_EQ(formatted->size(), declarations.size());
      DeclarationTexts perCall(minify);
      for (std::size_t i = 0; i < declarations.size(); ++i) {
        StyleItem item{&declarations[i], 0, static_cast<std::uint32_t>(i)};
        EXPECT_EQ((*formatted)[i], perCall.textOf(item)) << text;
      }
    }
  }
  CachedStylesheet shared(texts.back(), {});
  ASSERT_EQ(shared.formattedDeclarations(false), nullptr);
  std::vector<const FormattedDeclarations*> seen(8, nullptr);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < seen.size(); ++t) {
    threads.emplace_back([&, t] { seen[t] = shared.formattedDeclarations(false); });
  }
  for (std::thread& thread : threads) thread.join();
  for (const FormattedDeclarations* formatted : seen) EXPECT_EQ(formatted, seen.front());
  EXPECT_NE(seen.front(), nullptr);
}

TEST(ParsedStylesheetCache, ThreadsSharingASmallCacheGetDirectParses) {
  std::vector<std::string> texts = stylesheetTexts();
  std::vector<css::ParsedStylesheet> direct;
  for (const std::string& text : texts) direct.push_back(css::parseStylesheet(text, {}));
  ParsedStylesheetCache cache(3, 1 << 20);
  std::vector<std::thread> threads;
  std::vector<int> mismatches(8, 0);
  for (std::size_t t = 0; t < mismatches.size(); ++t) {
    threads.emplace_back([&, t] {
      for (std::size_t i = 0; i < 4 * texts.size(); ++i) {
        std::size_t which = (i * (t + 1)) % texts.size();
        auto parsed = cache.parse(texts[which], {});
        const css::ParsedStylesheet& got = parsed->stylesheet();
        if (got.rules.size() != direct[which].rules.size() ||
            got.declarations.size() != direct[which].declarations.size() ||
            parsed->css() != texts[which]) {
          ++mismatches[t];
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int count : mismatches) EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace parvane
