#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/poisonable_mutex.h"
#include "css/stylesheet.h"
#include "inline/emit/style_attribute.h"
#include "inline/sources/compiled_rules.h"

namespace parvane {

// One CSS text, its parse and its rules' compiled selectors; the parse views the text held beside
// it, so neither moves. Nothing changes after construction but the texts of its declarations,
// formatted once when they are asked for a second time, so threads share an entry freely.
class CachedStylesheet {
 public:
  CachedStylesheet(std::string_view css, const css::StylesheetOptions& options);
  CachedStylesheet(const CachedStylesheet&) = delete;
  CachedStylesheet& operator=(const CachedStylesheet&) = delete;

  std::string_view css() const { return css_; }
  const css::StylesheetOptions& options() const { return options_; }
  const css::ParsedStylesheet& stylesheet() const { return stylesheet_; }
  const std::vector<CompiledSelector>& selectors() const { return selectors_; }
  const IndexKeys& indexKeys() const { return indexKeys_; }
  // The texts of the stylesheet's declarations as a style attribute holds them, minified or not;
  // none on the first request, which is left to format only the declarations its call writes, as
  // a stylesheet that no later call uses would have them all formatted for nothing.
  const FormattedDeclarations* formattedDeclarations(bool minify) const;

 private:
  std::string css_;
  css::StylesheetOptions options_;
  css::ParsedStylesheet stylesheet_;
  std::vector<CompiledSelector> selectors_;
  IndexKeys indexKeys_;
  mutable std::atomic<std::uint32_t> formatRequests_[2] = {0, 0};
  mutable std::once_flag formatted_[2];
  // Behind pointers, as most stylesheets never have them: a document of a hundred thousand small
  // <style> elements holds as many entries.
  mutable std::unique_ptr<const FormattedDeclarations> formattedDeclarations_[2];
};

// Parsed stylesheets keyed by their CSS text and parse options, shared by the calls of one
// Inliner so that a batch of documents with one stylesheet parses it once. It holds at most
// `maxEntries` entries and `maxBytes` bytes of CSS text, evicting the least recently used; a text
// longer than `maxBytes` is parsed on every call. Beside its text, an entry used more than once
// keeps its declarations' texts as a style attribute holds them, about as long again. Safe to use
// from several threads: a parse runs outside the lock, and an evicted entry lives on while a
// caller holds it.
class ParsedStylesheetCache {
 public:
  ParsedStylesheetCache(std::size_t maxEntries, std::size_t maxBytes);

  // The parse of `css` with `options`, from the cache or parsed now (and then kept).
  std::shared_ptr<const CachedStylesheet> parse(std::string_view css,
                                                const css::StylesheetOptions& options);

  std::size_t size();

 private:
  struct Key {
    std::string_view css;
    std::uint32_t optionBits;
    std::string_view keptAtRuleNames;
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const;
  };
  using Entries = std::list<std::shared_ptr<const CachedStylesheet>>;
  // Most recently used first; the index views the texts of the entries.
  struct State {
    Entries entries;
    std::unordered_map<Key, Entries::iterator, KeyHash> index;
    std::size_t bytes = 0;
  };

  static Key keyOf(std::string_view css, const css::StylesheetOptions& options);
  void store(State& state, std::shared_ptr<const CachedStylesheet> entry);

  std::size_t maxEntries_;
  std::size_t maxBytes_;
  PoisonableMutex<State> state_;
};

}  // namespace parvane
