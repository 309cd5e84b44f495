// One Inliner and one stylesheet cache shared by many threads, with a cache too small for the
// stylesheets so entries are evicted while other threads read them. Every thread must get what
// a sequential run gets. Under the tsan preset this is the data race check of the cache.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "inline/loading/loaded_stylesheet_cache.h"
#include "parvane/parvane.h"

namespace parvane {
namespace {

class FixedLoader : public StylesheetLoader {
 public:
  Result<std::string> load(std::string_view location, const LoadContext&) const override {
    if (location == "missing.css") return InlinerError::missingStylesheet(std::string(location));
    std::string name(location.substr(0, location.find('.')));
    return "." + name + " { color: " + name + " } p { margin-" + name + ": 1px }";
  }
};

std::vector<std::string> documents() {
  const char* sheets[] = {"s0.css", "s1.css", "s2.css", "s3.css", "s4.css", "s5.css"};
  std::vector<std::string> result;
  for (int d = 0; d < 12; ++d) {
    std::string html = "<html><head><style>p { padding: " + std::to_string(d) + "px }</style>";
    for (int l = 0; l < 3; ++l) {
      html += "<link rel=stylesheet href=\"" + std::string(sheets[(d + 2 * l) % 6]) + "\">";
    }
    if (d == 7) html += "<link rel=stylesheet href=\"missing.css\">";
    html += "</head><body><p class=\"s" + std::to_string(d % 6) + "\">" + std::to_string(d) +
            "</p></body></html>";
    result.push_back(std::move(html));
  }
  return result;
}

std::string outcome(const Inliner& inliner, const std::string& html) {
  Result<std::string> result = inliner.inlineDocument(html);
  return result.ok() ? result.value() : "error: " + result.error().display();
}

TEST(ConcurrentInline, EightThreadsShareOneInlinerAndAnEvictingCache) {
  InlinerOptions options;
  options.cache = std::make_shared<LoadedStylesheetCache>(2);
  options.loader = std::make_shared<FixedLoader>();
  const Inliner inliner(std::move(options));
  const std::vector<std::string> inputs = documents();

  std::vector<std::string> sequential;
  for (const std::string& html : inputs) sequential.push_back(outcome(inliner, html));
  ASSERT_EQ(sequential[7], "error: Missing stylesheet file: missing.css");
  // The linked sheets reach the output: document 0 links s0.css, which styles its .s0 paragraph.
  ASSERT_NE(sequential[0].find("color: s0;"), std::string::npos) << sequential[0];

  constexpr int kThreads = 8;
  constexpr int kRounds = 20;
  std::vector<std::vector<std::string>> seen(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        // Each thread walks the documents from its own starting point, so the cache's
        // contents differ between threads at every moment.
        for (std::size_t i = 0; i < inputs.size(); ++i) {
          std::size_t index = (i + t * 5 + round) % inputs.size();
          std::string got = outcome(inliner, inputs[index]);
          if (got != sequential[index]) seen[t].push_back(std::to_string(index) + ": " + got);
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t)
    EXPECT_TRUE(seen[t].empty()) << "thread " << t << ": " << seen[t].front();
  EXPECT_LE(inliner.options().cache->lock().size(), 2u);
}

}  // namespace
}  // namespace parvane
