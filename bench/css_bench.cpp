// Tokenizer and stylesheet parser throughput, in bytes of CSS per second: over the <style>
// contents of the e-mail corpus, and over a generated 10 MiB stylesheet of typical rules.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "corpus.h"
#include "css/stylesheet.h"
#include "css/tokenizer.h"

namespace parvane::css {
namespace {

// Lowers ASCII letters byte by byte and leaves other bytes alone, so the result has the length of
// the input and an offset found in it also holds in the original text.
std::string lowercase(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }
  return text;
}

// The contents of every <style> element of every corpus document, one text per element.
std::vector<std::string> corpusStyleTexts() {
  std::vector<std::string> texts;
  for (const bench::CorpusFile& file : bench::readCorpus()) {
    const std::string& html = file.html;
    std::string lower = lowercase(html);
    std::size_t at = 0;
    // Searches the lowered copy, so that <STYLE> is found too, but cuts the text out of the
    // original to keep its case.
    while ((at = lower.find("<style", at)) != std::string::npos) {
      std::size_t open = lower.find('>', at);
      std::size_t close = lower.find("</style", open);
      // A tag with no '>' or no closing tag ends the scan of this document. If open is npos, the
      // search for the closing tag started at npos and failed as well.
      if (open == std::string::npos || close == std::string::npos) break;
      // For "<style>a{}</style>", open is 6 and close is 10, so this takes 3 bytes from offset 7:
      // "a{}".
      texts.push_back(html.substr(open + 1, close - open - 1));
      // Resuming at the closing tag cannot find it again as an opening one, since "</style" has a
      // slash after the '<'.
      at = close;
    }
  }
  return texts;
}

// Appends whole rules in rotation until the text has at least targetBytes bytes, so it may run
// over by part of one rule but never ends inside one.
std::string generatedStylesheet(std::size_t targetBytes) {
  static const char* const kRules[] = {
      "body, table, td, a { -webkit-text-size-adjust: 100%; -ms-text-size-adjust: 100%; }\n",
      ".email-wrapper { width: 100%; margin: 0; padding: 0; background-color: #F2F4F6; }\n",
      "/* Buttons */\n.button { display: inline-block; color: #FFF !important; "
      "border-radius: 3px; box-shadow: 0 2px 3px rgba(0, 0, 0, 0.16); }\n",
      "a.button-green:hover, .content-cell > p:first-child { font: 16px/1.5 \"Helvetica "
      "Neue\", Helvetica, Arial, sans-serif; }\n",
      "@media only screen and (max-width: 600px) { .email-body_inner, .email-footer { width: "
      "100% !important; } }\n",
      "td[class=\"attributes_content\"] { background: url(https://example.com/bg.png) "
      "no-repeat; padding: 16px 24px; }\n",
  };
  std::string css;
  // The spare 256 bytes exceed the longest rule, so the last append does not reallocate.
  css.reserve(targetBytes + 256);
  for (std::size_t i = 0; css.size() < targetBytes; ++i) {
    css += kRules[i % std::size(kRules)];
  }
  return css;
}

std::size_t totalSize(const std::vector<std::string>& texts) {
  std::size_t bytes = 0;
  for (const std::string& text : texts) bytes += text.size();
  return bytes;
}

// Each iteration tokenizes the texts from scratch, with a fresh Tokenizer per text. Handing the
// token kind to DoNotOptimize keeps the compiler from dropping the work.
void tokenizeAll(benchmark::State& state, const std::vector<std::string>& texts) {
  for (auto _ : state) {
    for (const std::string& text : texts) {
      Tokenizer tokens(text);
      while (std::optional<Token> token = tokens.next()) benchmark::DoNotOptimize(token->kind);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * totalSize(texts)));
}

// Building and destroying the parsed stylesheet both fall inside the timed loop.
void parseAll(benchmark::State& state, const std::vector<std::string>& texts,
              StylesheetOptions options = {}) {
  for (auto _ : state) {
    for (const std::string& text : texts) {
      ParsedStylesheet sheet = parseStylesheet(text, options);
      benchmark::DoNotOptimize(sheet.declarations.data());
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * totalSize(texts)));
}

// Read on the first call and then shared by the benchmarks. Callers evaluate it as an argument,
// before the timed loop starts, so file reading is not measured.
const std::vector<std::string>& corpus() {
  static const std::vector<std::string> texts = corpusStyleTexts();
  return texts;
}

const std::vector<std::string>& generated() {
  static const std::vector<std::string> texts{generatedStylesheet(10 * 1024 * 1024)};
  return texts;
}

void BM_TokenizeCorpusStyles(benchmark::State& state) {
  tokenizeAll(state, corpus());
}
void BM_ParseCorpusStyles(benchmark::State& state) {
  parseAll(state, corpus());
}
// With every declaration's value checked against its property's grammar.
void BM_ParseCorpusStylesValidated(benchmark::State& state) {
  parseAll(state, corpus(), StylesheetOptions{.validateValues = true});
}
void BM_TokenizeGenerated10MiB(benchmark::State& state) {
  tokenizeAll(state, generated());
}
void BM_ParseGenerated10MiB(benchmark::State& state) {
  parseAll(state, generated());
}

BENCHMARK(BM_TokenizeCorpusStyles);
BENCHMARK(BM_ParseCorpusStyles);
BENCHMARK(BM_ParseCorpusStylesValidated);
BENCHMARK(BM_TokenizeGenerated10MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseGenerated10MiB)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace parvane::css

BENCHMARK_MAIN();
