#include "inline/loading/loaded_stylesheet_cache.h"

#include <cassert>
#include <utility>

namespace parvane {

LoadedStylesheetCache::LoadedStylesheetCache(std::size_t capacity)
    : capacity_(capacity), entries_(capacity) {
  assert(capacity >= 1);
}

const std::string* LoadedStylesheetCache::Locked::lookup(std::string_view location) {
  return entries_->get(location);
}

void LoadedStylesheetCache::Locked::store(std::string location, std::string css) {
  entries_->put(std::move(location), std::move(css));
}

}  // namespace parvane
