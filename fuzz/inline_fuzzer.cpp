// The whole pipeline: options taken from the input, stylesheets served from memory.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "fuzz_input.h"
#include "parvane/code_blocks.h"
#include "parvane/parvane.h"

namespace {

// Serves the input's own stylesheet texts: a location picks one by its length, and one choice
// in every (texts + 1) is a missing stylesheet, so the error path runs as well.
class InMemoryLoader : public parvane::StylesheetLoader {
 public:
  explicit InMemoryLoader(std::vector<std::string> texts) : texts_(std::move(texts)) {}

  parvane::Result<std::string> load(std::string_view location,
                                    const parvane::LoadContext&) const override {
    std::size_t index = location.size() % (texts_.size() + 1);
    if (index == texts_.size())
      return parvane::InlinerError::missingStylesheet(std::string(location));
    return texts_[index];
  }

 private:
  std::vector<std::string> texts_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  parvane::fuzzing::FuzzInput input(data, size);
  std::uint8_t flags = input.byte();
  std::uint8_t more = input.byte();
  std::uint8_t treeLimit = input.byte();
  std::string_view html = input.text();
  std::string_view css = input.text();
  std::string_view base = input.text();
  std::vector<std::string> stylesheets;
  while (!input.rest().empty() && stylesheets.size() < 4) {
    stylesheets.emplace_back(input.text());
  }

  parvane::InlinerOptions options;
  options.inlineStyleTags = (flags & 1) == 0;
  options.keepStyleTags = (flags & 2) != 0;
  options.keepLinkTags = (flags & 4) != 0;
  options.keepAtRules = (flags & 8) != 0;
  options.minifyCss = (flags & 16) != 0;
  options.loadRemoteStylesheets = (flags & 32) == 0;
  if (flags & 64) options.extraCss = std::string(css);
  if (more & 1) {
    // A cache of one entry, so a document with two links evicts.
    options.cache = std::make_shared<parvane::LoadedStylesheetCache>(1);
  }
  if (more & 2) {
    parvane::UrlParseResult url = parvane::parseUrl(base);
    if (auto* parsed = std::get_if<parvane::Url>(&url)) options.baseUrl = *parsed;
  }
  options.preallocateNodeCapacity = more >> 2;
  // Always some limit: without one, misnested formatting elements legitimately exhaust memory.
  options.maxTreeNodesPerInputByte = 1 + treeLimit % 16;
  // The e-mail options, from the limit byte's high bits.
  options.keepUninlinable = options.importantUninlinable = options.keepImports =
      (treeLimit & 16) != 0;
  options.resolveNesting = options.keepFallbacks = (treeLimit & 32) != 0;
  options.applyAttributes = options.resolveCssVariables = (treeLimit & 64) != 0;
  if (treeLimit & 128) {
    options.invalidStyleAttributes = parvane::InvalidStyleAttributes::Keep;
    for (std::string_view preset : {"handlebars", "liquid", "ejs", "php"}) {
      std::vector<parvane::CodeBlockDelimiters> pairs = *parvane::codeBlockPreset(preset);
      options.codeBlocks.insert(options.codeBlocks.end(), pairs.begin(), pairs.end());
    }
  }
  options.loader = std::make_shared<InMemoryLoader>(std::move(stylesheets));
  parvane::Inliner inliner(std::move(options));

  if (flags & 128) {
    (void)inliner.inlineFragment(html, css);
  } else {
    (void)inliner.inlineDocument(html);
    // A second call through the same inliner reads the cache the first one filled.
    (void)inliner.inlineDocument(html);
  }
  return 0;
}
