// How the cost grows with the size of one document: a corpus template with its body repeated to
// 100 KiB, 1 MiB and 10 MiB, inlined with the template's own stylesheet, and parsed and
// serialized with no CSS at all (the floor under any inlining). Time per byte should stay flat.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "common/test_data_dir.h"
#include "html/parser.h"
#include "html/serializer.h"
#include "parvane/parvane.h"

namespace parvane {
namespace {

constexpr const char* kTemplate = "mailgun/billing.html";
// The inliner's default node reservation.
constexpr std::size_t kNodeCapacity = 32;

std::string readTemplate() {
  std::ifstream in(test_data::directory() / "corpus" / kTemplate, std::ios::binary);
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

// The template up to its body start tag, its body content repeated until the document holds at
// least `size` bytes, then the rest of the template.
std::string scaledDocument(std::size_t size) {
  std::string html = readTemplate();
  std::size_t open = html.find("<body");
  std::size_t start = open == std::string::npos ? 0 : html.find('>', open) + 1;
  std::size_t end = html.rfind("</body");
  if (end == std::string::npos || end < start) end = html.size();
  std::string_view body = std::string_view(html).substr(start, end - start);
  std::string out = html.substr(0, start);
  while (out.size() + (html.size() - end) < size) out.append(body);
  out.append(html, end);
  return out;
}

void BM_InlineScaled(benchmark::State& state) {
  std::string html = scaledDocument(static_cast<std::size_t>(state.range(0)));
  InlinerOptions options;
  options.loadRemoteStylesheets = false;
  Inliner inliner(std::move(options));
  for (auto _ : state) benchmark::DoNotOptimize(inliner.inlineDocument(html));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * html.size()));
}

void BM_ParseSerializeScaled(benchmark::State& state) {
  std::string html = scaledDocument(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    Document document = parseHtml(html, kNodeCapacity, ParseMode::WholeDocument,
                                  Document::kNoNodeLimit, InputLifetime::OutlivesDocument);
    SerializerHooks asWritten;
    std::string out;
    // As the inliner reserves the output of a document that no selector matches.
    out.reserve(html.size() + html.size() / 16 + 4096);
    benchmark::DoNotOptimize(serializeChildren(document, kDocumentNode, asWritten, out));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * html.size()));
}

BENCHMARK(BM_InlineScaled)
    ->Arg(100 << 10)
    ->Arg(1 << 20)
    ->Arg(10 << 20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseSerializeScaled)
    ->Arg(100 << 10)
    ->Arg(1 << 20)
    ->Arg(10 << 20)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace parvane

BENCHMARK_MAIN();
