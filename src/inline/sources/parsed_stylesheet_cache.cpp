/*
 * Parses stylesheets and keeps the results in a least recently used list, with a hash index from
 * text and options to list positions. parse() looks up under the lock, parses without it, then
 * locks again for store(), which evicts from the back until the new entry fits. Index keys are
 * views into the entries they lead to, so an index key must never outlast its entry. Entries are
 * handed out as shared pointers, and each formats its declarations' texts lazily.
 */
#include "inline/sources/parsed_stylesheet_cache.h"

#include <cassert>
#include <utility>

#include "base/text_hash.h"

namespace parvane {

CachedStylesheet::CachedStylesheet(std::string_view css, const css::StylesheetOptions& options)
    : css_(css),
      options_(options),
      stylesheet_(css::parseStylesheet(css_, options)),
      selectors_(compileRuleSelectors(stylesheet_)),
      indexKeys_(indexKeysOf(selectors_)) {}

const FormattedDeclarations* CachedStylesheet::formattedDeclarations(bool minify) const {
  // Counting stops at the second request, so that the count never wraps.
  std::atomic<std::uint32_t>& requests = formatRequests_[minify];
  // When two threads both load 0, fetch_add gives 0 to just one, which counts as the first
  // request; the other goes on to format. Relaxed order is enough, as the counter guards no data.
  if (requests.load(std::memory_order_relaxed) == 0 &&
      requests.fetch_add(1, std::memory_order_relaxed) == 0) {
    return nullptr;
  }
  // Threads arriving together wait here for a single formatting, and call_once makes the stored
  // pointer visible to them all.
  std::call_once(formatted_[minify], [&] {
    formattedDeclarations_[minify] =
        std::make_unique<const FormattedDeclarations>(stylesheet_.declarations, minify);
  });
  return formattedDeclarations_[minify].get();
}

ParsedStylesheetCache::ParsedStylesheetCache(std::size_t maxEntries, std::size_t maxBytes)
    : maxEntries_(maxEntries), maxBytes_(maxBytes) {
  assert(maxEntries >= 1);
}

std::size_t ParsedStylesheetCache::KeyHash::operator()(const Key& key) const {
  // The shift keeps the two text hashes from cancelling out when both texts are equal.
  return textHash(key.css) ^ key.optionBits ^ (textHash(key.keptAtRuleNames) << 1);
}

ParsedStylesheetCache::Key ParsedStylesheetCache::keyOf(std::string_view css,
                                                        const css::StylesheetOptions& options) {
  // Every option of the parse changes its result, so each is a bit of the key.
  const bool flags[] = {options.keepAtRules,          options.inlineStyleTags,
                        options.keepUninlinable,      options.importantUninlinable,
                        options.keepImports,          options.resolveNesting,
                        options.inlinePseudoElements, options.validateValues};
  std::uint32_t bits = 0;
  // The first flag ends up highest: `keepAtRules` alone gives 128, `validateValues` alone gives 1.
  for (bool flag : flags) bits = (bits << 1) | (flag ? 1 : 0);
  return Key{css, bits, options.keptAtRuleNames.text()};
}

std::shared_ptr<const CachedStylesheet> ParsedStylesheetCache::parse(
    std::string_view css, const css::StylesheetOptions& options) {
  if (css.size() > maxBytes_) return std::make_shared<const CachedStylesheet>(css, options);
  {
    auto state = state_.lock();
    if (auto found = state->index.find(keyOf(css, options)); found != state->index.end()) {
      // Splicing relinks the node without invalidating its iterator, so the index needs no update.
      state->entries.splice(state->entries.begin(), state->entries, found->second);
      return *found->second;
    }
  }
  auto parsed = std::make_shared<const CachedStylesheet>(css, options);
  auto state = state_.lock();
  store(*state, parsed);
  return parsed;
}

void ParsedStylesheetCache::store(State& state, std::shared_ptr<const CachedStylesheet> entry) {
  // Built from the entry's own text, not the caller's, since the index keeps this key; moving the
  // shared pointer below leaves that text in place.
  Key key = keyOf(entry->css(), entry->options());
  // Another call may have parsed the same text meanwhile; the newer parse replaces it.
  if (auto found = state.index.find(key); found != state.index.end()) {
    state.bytes -= (*found->second)->css().size();
    state.entries.erase(found->second);
    state.index.erase(found);
  }
  // With a limit of 100 bytes and 90 held, a text of 20 evicts until at most 80 remain. parse()
  // has turned away longer texts than the limit, so an empty list always has room.
  while (!state.entries.empty() &&
         (state.entries.size() >= maxEntries_ || state.bytes + key.css.size() > maxBytes_)) {
    const CachedStylesheet& oldest = *state.entries.back();
    state.bytes -= oldest.css().size();
    // Erased before the pop, which may destroy the text that the index key views.
    state.index.erase(keyOf(oldest.css(), oldest.options()));
    state.entries.pop_back();
  }
  state.entries.push_front(std::move(entry));
  state.index.emplace(key, state.entries.begin());
  state.bytes += key.css.size();
}

std::size_t ParsedStylesheetCache::size() {
  return state_.lock()->entries.size();
}

}  // namespace parvane
