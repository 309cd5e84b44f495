// End-to-end inlining of the corpus templates, one benchmark per template and one over all.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "corpus.h"
#include "parvane/parvane.h"

namespace parvane {
namespace {

struct Template {
  std::string name;
  std::string html;
};

// Directory iteration has no specified order, so the templates are sorted by name to list the
// benchmarks in the same order on each run.
std::vector<Template> loadCorpus() {
  std::vector<Template> templates;
  for (bench::CorpusFile& file : bench::readCorpus()) {
    templates.push_back({std::move(file.name), std::move(file.html)});
  }
  std::sort(templates.begin(), templates.end(),
            [](const Template& a, const Template& b) { return a.name < b.name; });
  return templates;
}

// Remote stylesheets are switched off so that the timings do not depend on the network.
Inliner makeInliner(bool validateValues = false) {
  InlinerOptions options;
  options.loadRemoteStylesheets = false;
  options.validateValues = validateValues;
  return Inliner(std::move(options));
}

// Takes the templates by pointer because the registration keeps a copy of its arguments. One
// Inliner serves all iterations, and its construction and the byte count stay outside the timed
// loop.
void BM_InlineCorpus(benchmark::State& state, const std::vector<Template>* templates,
                     bool validateValues) {
  Inliner inliner = makeInliner(validateValues);
  std::size_t bytes = 0;
  for (const Template& t : *templates) bytes += t.html.size();
  for (auto _ : state) {
    for (const Template& t : *templates) benchmark::DoNotOptimize(inliner.inlineDocument(t.html));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  // One item is one inlined document.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * templates->size()));
}

void BM_InlineTemplate(benchmark::State& state, const Template* t) {
  Inliner inliner = makeInliner();
  for (auto _ : state) benchmark::DoNotOptimize(inliner.inlineDocument(t->html));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * t->html.size()));
}

}  // namespace
}  // namespace parvane

int main(int argc, char** argv) {
  // The registered benchmarks hold pointers to this vector and its elements, so it must be neither
  // changed nor destroyed before they have run.
  static const std::vector<parvane::Template> templates = parvane::loadCorpus();
  benchmark::RegisterBenchmark("BM_InlineCorpus", parvane::BM_InlineCorpus, &templates, false);
  // The same with every declaration checked against its property's grammar.
  benchmark::RegisterBenchmark("BM_InlineCorpusValidated", parvane::BM_InlineCorpus, &templates,
                               true);
  for (const parvane::Template& t : templates) {
    benchmark::RegisterBenchmark(("BM_InlineTemplate/" + t.name).c_str(),
                                 parvane::BM_InlineTemplate, &t);
  }
  // Registration has to come first: the run covers only the benchmarks registered by then, after
  // Initialize has read the flags that select among them.
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
