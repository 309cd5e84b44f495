// HTML parser throughput in bytes of input per second: the whole e-mail corpus at once, each
// corpus document alone, and generated documents of 1 MiB and 10 MiB (corpus bodies repeated)
// so that the cost per byte can be compared across sizes. Where the build found gumbo, the
// corpus and generated cases are timed with it too, on the same bytes.
#include <benchmark/benchmark.h>
#if PARVANE_BENCH_GUMBO
#include <gumbo.h>
#endif

#include <algorithm>
#include <string>
#include <vector>

#include "corpus.h"
#include "html/parser.h"

namespace parvane {
namespace {

// The inliner's default node reservation.
constexpr std::size_t kNodeCapacity = 32;

struct CorpusDocument {
  std::string name;
  std::string html;
};

const std::vector<CorpusDocument>& corpus() {
  static const std::vector<CorpusDocument> documents = [] {
    std::vector<CorpusDocument> out;
    for (bench::CorpusFile& file : bench::readCorpus()) {
      out.push_back({std::move(file.name), std::move(file.html)});
    }
    std::sort(out.begin(), out.end(),
              [](const CorpusDocument& a, const CorpusDocument& b) { return a.name < b.name; });
    return out;
  }();
  return documents;
}

// What lies between the body start tag and the body end tag (the whole text if either is
// missing).
std::string_view bodyContent(std::string_view html) {
  std::size_t open = html.find("<body");
  if (open == std::string_view::npos) return html;
  std::size_t start = html.find('>', open);
  std::size_t end = html.rfind("</body");
  if (start == std::string_view::npos || end == std::string_view::npos || end < start) return html;
  return html.substr(start + 1, end - start - 1);
}

// One document of about `size` bytes: the first corpus document's head, then the corpus bodies
// over and over.
std::string generatedDocument(std::size_t size) {
  const std::vector<CorpusDocument>& documents = corpus();
  std::string out = "<!DOCTYPE html><html><head><title>generated</title></head><body>";
  if (documents.empty()) return out;
  for (std::size_t i = 0; out.size() < size; ++i) {
    out.append(bodyContent(documents[i % documents.size()].html));
  }
  out.append("</body></html>");
  return out;
}

void BM_ParseCorpus(benchmark::State& state) {
  const std::vector<CorpusDocument>& documents = corpus();
  std::size_t bytes = 0;
  for (const CorpusDocument& document : documents) bytes += document.html.size();
  for (auto _ : state) {
    for (const CorpusDocument& document : documents) {
      Document parsed = parseHtml(document.html, kNodeCapacity, ParseMode::WholeDocument,
                                  Document::kNoNodeLimit, InputLifetime::OutlivesDocument);
      benchmark::DoNotOptimize(parsed.nodeCount());
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ParseCorpus);

void BM_ParseCorpusDocument(benchmark::State& state, const CorpusDocument* document) {
  for (auto _ : state) {
    Document parsed = parseHtml(document->html, kNodeCapacity, ParseMode::WholeDocument,
                                Document::kNoNodeLimit, InputLifetime::OutlivesDocument);
    benchmark::DoNotOptimize(parsed.nodeCount());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document->html.size()));
}

void BM_ParseGenerated(benchmark::State& state) {
  std::string html = generatedDocument(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    Document parsed = parseHtml(html, kNodeCapacity, ParseMode::WholeDocument,
                                Document::kNoNodeLimit, InputLifetime::OutlivesDocument);
    benchmark::DoNotOptimize(parsed.nodeCount());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * html.size()));
}
BENCHMARK(BM_ParseGenerated)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond);

#if PARVANE_BENCH_GUMBO
// Gumbo builds its whole tree as we do, so parse and destroy is the like-for-like measure.
void gumboParse(const std::string& html) {
  GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size());
  benchmark::DoNotOptimize(output->root);
  gumbo_destroy_output(&kGumboDefaultOptions, output);
}

void BM_GumboParseCorpus(benchmark::State& state) {
  const std::vector<CorpusDocument>& documents = corpus();
  std::size_t bytes = 0;
  for (const CorpusDocument& document : documents) bytes += document.html.size();
  for (auto _ : state) {
    for (const CorpusDocument& document : documents) gumboParse(document.html);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_GumboParseCorpus);

void BM_GumboParseGenerated(benchmark::State& state) {
  std::string html = generatedDocument(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) gumboParse(html);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * html.size()));
}
BENCHMARK(BM_GumboParseGenerated)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
}  // namespace parvane

int main(int argc, char** argv) {
  for (const parvane::CorpusDocument& document : parvane::corpus()) {
    benchmark::RegisterBenchmark(("BM_ParseCorpusDocument/" + document.name).c_str(),
                                 parvane::BM_ParseCorpusDocument, &document);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
