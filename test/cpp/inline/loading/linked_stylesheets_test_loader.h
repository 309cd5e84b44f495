#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "parvane/loader.h"

namespace parvane {

// A loader that serves fixed texts by location and records every location it is asked for.
// Locations it does not know fail as missing files.
class CountingLoader final : public StylesheetLoader {
 public:
  explicit CountingLoader(std::map<std::string, std::string, std::less<>> texts)
      : texts_(std::move(texts)) {}

  Result<std::string> load(std::string_view location, const LoadContext&) const override {
    {
      std::lock_guard<std::mutex> hold(mutex_);
      calls_.emplace_back(location);
    }
    auto found = texts_.find(location);
    if (found == texts_.end()) return InlinerError::missingStylesheet(std::string(location));
    return found->second;
  }

  std::vector<std::string> calls() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return calls_;
  }

 private:
  std::map<std::string, std::string, std::less<>> texts_;
  mutable std::mutex mutex_;
  mutable std::vector<std::string> calls_;
};

}  // namespace parvane
