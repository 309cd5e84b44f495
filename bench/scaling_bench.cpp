// How the cost grows with the size of one document: each template of the scaled set with its
// body repeated to 100 KiB, 1 MiB and 10 MiB, inlined with the template's own stylesheet, and
// parsed and serialized with no CSS at all (the floor under any inlining). Time per byte should
// stay flat. The benchmarks are named BM_InlineScaled/<template>/<size> and
// BM_ParseSerializeScaled/<template>/<size>.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "common/test_data_dir.h"
#include "html/parser.h"
#include "html/serializer.h"
#include "parvane/parvane.h"

namespace parvane {
namespace {

// The JavaScript benchmarks' scaled set (bench/growth.js), and the template this benchmark
// started with.
constexpr const char* kTemplates[] = {
    "postmark/basic-comment-notification.html",
    "mailchimp/responsive-templates-base_boxed_2column_query.html",
    "postmark/basic-full-receipt.html",
    "mailgun/billing.html",
};
constexpr std::int64_t kSizes[] = {100 << 10, 1 << 20, 10 << 20};
// The inliner's default node reservation.
constexpr std::size_t kNodeCapacity = 32;

std::string readTemplate(const char* name) {
  std::ifstream in(test_data::directory() / "corpus" / name, std::ios::binary);
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

// The template up to its body start tag, its body content repeated until the document holds at
// least `size` bytes, then the rest of the template.
std::string scaledDocument(const char* name, std::size_t size) {
  std::string html = readTemplate(name);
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

void BM_InlineScaled(benchmark::State& state, const char* name) {
  std::string html = scaledDocument(name, static_cast<std::size_t>(state.range(0)));
  InlinerOptions options;
  options.loadRemoteStylesheets = false;
  Inliner inliner(std::move(options));
  for (auto _ : state) benchmark::DoNotOptimize(inliner.inlineDocument(html));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * html.size()));
}

void BM_ParseSerializeScaled(benchmark::State& state, const char* name) {
  std::string html = scaledDocument(name, static_cast<std::size_t>(state.range(0)));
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

using ScaledBenchmark = void (*)(benchmark::State&, const char*);

void registerScaled() {
  const std::pair<const char*, ScaledBenchmark> kinds[] = {
      {"BM_InlineScaled/", BM_InlineScaled},
      {"BM_ParseSerializeScaled/", BM_ParseSerializeScaled},
  };
  for (const char* name : kTemplates) {
    for (const auto& [label, run] : kinds) {
      benchmark::internal::Benchmark* registered =
          benchmark::RegisterBenchmark((std::string(label) + name).c_str(), run, name);
      for (std::int64_t size : kSizes) registered->Arg(size);
      registered->Unit(benchmark::kMillisecond);
    }
  }
}

}  // namespace
}  // namespace parvane

int main(int argc, char** argv) {
  parvane::registerScaled();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
