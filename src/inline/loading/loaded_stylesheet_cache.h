#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/lru_map.h"
#include "base/poisonable_mutex.h"
#include "parvane/loaded_stylesheet_cache.h"

namespace parvane {

// The cache's entries while its lock is held, which `lock()` takes:
//
//   auto entries = cache.lock();  // throws CachePoisonedError after a failed holder
//   if (const std::string* css = entries.lookup(location)) ...
class LoadedStylesheetCache::Locked {
 public:
  // The stored text, made the most recently used entry; null on a miss. The text stays valid
  // while this lock is held and no store happens.
  const std::string* lookup(std::string_view location);
  // Stores `css` under `location` as the most recently used entry: an existing entry takes the
  // new text; otherwise a full cache first evicts its least recently used entry.
  void store(std::string location, std::string css);

  std::size_t size() const { return entries_->size(); }
  // The stored text without changing the recency order.
  const std::string* peek(std::string_view location) const { return entries_->peek(location); }

 private:
  friend class LoadedStylesheetCache;
  explicit Locked(PoisonableMutex<LruMap<std::string>>::Guard entries)
      : entries_(std::move(entries)) {}

  PoisonableMutex<LruMap<std::string>>::Guard entries_;
};

}  // namespace parvane
