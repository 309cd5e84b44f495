#pragma once

#include <string>
#include <vector>

#include "../common/json.h"
#include "common/test_data.h"

namespace parvane::url_conformance {

// The object entries of a web-platform-tests URL data file; the strings between them are comments.
inline std::vector<json::Value> loadCases(const std::string& fileName) {
  std::vector<json::Value> cases;
  std::optional<json::Value> data = json::parseFile(test_data::path("conformance/url/" + fileName));
  if (!data || !data->isArray()) return cases;
  for (const json::Value& entry : data->asArray()) {
    if (entry.isObject()) cases.push_back(entry);
  }
  return cases;
}

inline std::string stringMember(const json::Value& entry, std::string_view key) {
  const json::Value* member = entry.find(key);
  return member && member->isString() ? member->asString() : std::string();
}

}  // namespace parvane::url_conformance
