// Merging the declarations of a rule into a style attribute that already has as many, at growing
// counts: Google Benchmark fits the growth, which should stay linear in the declarations.
#include <benchmark/benchmark.h>

#include <string>

#include "parvane/parvane.h"

namespace parvane {
namespace {

// One element whose style attribute and whose one rule each have `count` declarations; every
// other property of the rule is also in the attribute, so both the override and the append
// paths are taken.
std::string mergeDocument(std::size_t count) {
  std::string attribute;
  std::string rule;
  for (std::size_t i = 0; i < count; ++i) {
    attribute += "p" + std::to_string(2 * i) + ": a;";
    rule += "p" + std::to_string(i) + ": b;";
  }
  return "<!DOCTYPE html><html><head><style>.m {" + rule +
         "}</style></head><body><div class=\"m\" style=\"" + attribute + "\">x</div></body></html>";
}

void BM_MergeDeclarations(benchmark::State& state) {
  std::size_t count = static_cast<std::size_t>(state.range(0));
  std::string html = mergeDocument(count);
  InlinerOptions options;
  options.loadRemoteStylesheets = false;
  Inliner inliner(std::move(options));
  for (auto _ : state) benchmark::DoNotOptimize(inliner.inlineDocument(html));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_MergeDeclarations)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
}  // namespace parvane

BENCHMARK_MAIN();
