/*
 * Implements the cache as a map of bounded capacity behind a mutex that can be poisoned. Entries
 * are reached only through a Locked object, which owns the mutex guard, so access lasts exactly as
 * long as that object lives.
 */
#include "inline/loading/loaded_stylesheet_cache.h"

#include <cassert>
#include <utility>

namespace parvane {

struct LoadedStylesheetCache::Entries {
  explicit Entries(std::size_t capacity) : map(capacity) {}

  PoisonableMutex<LruMap<std::string>> map;
};

LoadedStylesheetCache::LoadedStylesheetCache(std::size_t capacity)
    : capacity_(capacity), entries_(std::make_unique<Entries>(capacity)) {
  assert(capacity >= 1);
}

// Defined here because deleting the entries needs the complete Entries type.
LoadedStylesheetCache::~LoadedStylesheetCache() = default;

LoadedStylesheetCache::Locked LoadedStylesheetCache::lock() {
  return Locked(entries_->map.lock());
}

std::optional<LoadedStylesheetCache::Locked> LoadedStylesheetCache::tryLock() {
  auto guard = entries_->map.tryLock();
  if (!guard) return std::nullopt;
  return Locked(std::move(*guard));
}

const std::string* LoadedStylesheetCache::Locked::lookup(std::string_view location) {
  return entries_->get(location);
}

void LoadedStylesheetCache::Locked::store(std::string location, std::string css) {
  entries_->put(std::move(location), std::move(css));
}

}  // namespace parvane
