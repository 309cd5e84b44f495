#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace parvane {

// A map from owned text keys to values with a fixed capacity that evicts the least recently used
// entry when a new key arrives while it is full. Lookups by view do not copy the key.
template <class Value>
class LruMap {
 public:
  // Room for this many entries is reserved at once, however large the capacity: a huge capacity
  // is a limit, not a promise that the entries will come.
  static constexpr std::size_t kMaxReservation = 4096;

  explicit LruMap(std::size_t capacity) : capacity_(capacity) {
    assert(capacity >= 1);
    index_.reserve(std::min(capacity, kMaxReservation));
  }

  LruMap(const LruMap&) = delete;
  LruMap& operator=(const LruMap&) = delete;

  std::size_t capacity() const { return capacity_; }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

  // The value stored under `key`, made the most recently used; null when there is none.
  Value* get(std::string_view key) {
    if (entries_.empty()) return nullptr;
    auto found = index_.find(key);
    if (found == index_.end()) return nullptr;
    entries_.splice(entries_.begin(), entries_, found->second);
    return &found->second->second;
  }

  // The value under `key` without touching the recency order.
  const Value* peek(std::string_view key) const {
    if (entries_.empty()) return nullptr;
    auto found = index_.find(key);
    return found == index_.end() ? nullptr : &found->second->second;
  }

  // Stores `value` under `key` as the most recently used entry. An existing entry keeps its key
  // and takes the new value; otherwise a full map first drops its least recently used entry.
  void put(std::string key, Value value) {
    if (auto found = index_.find(key); found != index_.end()) {
      found->second->second = std::move(value);
      entries_.splice(entries_.begin(), entries_, found->second);
      return;
    }
    if (entries_.size() == capacity_) {
      index_.erase(std::string_view(entries_.back().first));
      entries_.pop_back();
    }
    entries_.emplace_front(std::move(key), std::move(value));
    index_.emplace(std::string_view(entries_.front().first), entries_.begin());
  }

  // The keys from most to least recently used.
  template <class Visit>
  void forEachKey(Visit visit) const {
    for (const auto& entry : entries_) visit(std::string_view(entry.first));
  }

 private:
  using Entries = std::list<std::pair<std::string, Value>>;

  std::size_t capacity_;
  // Most recently used first. List nodes never move, so the index can view their keys.
  Entries entries_;
  std::unordered_map<std::string_view, typename Entries::iterator> index_;
};

}  // namespace parvane
