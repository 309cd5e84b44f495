#pragma once

#include <cstddef>
#include <memory>
#include <optional>

namespace parvane {

// The texts of loaded stylesheets keyed by their location, shared by the calls of the inliners
// whose options hold it. It holds at most `capacity` entries and evicts the least recently used
// one when full; every operation runs under the cache's lock, so calls on several threads may
// share it.
class LoadedStylesheetCache {
 public:
  // `capacity` is at least 1.
  explicit LoadedStylesheetCache(std::size_t capacity);
  ~LoadedStylesheetCache();
  LoadedStylesheetCache(const LoadedStylesheetCache&) = delete;
  LoadedStylesheetCache& operator=(const LoadedStylesheetCache&) = delete;

  std::size_t capacity() const { return capacity_; }

  // The entries under the cache's lock, for the inliner's loads; defined beside them.
  class Locked;
  Locked lock();
  // The lock when no one else holds it at this moment; none otherwise.
  std::optional<Locked> tryLock();

 private:
  struct Entries;

  std::size_t capacity_;
  std::unique_ptr<Entries> entries_;
};

}  // namespace parvane
