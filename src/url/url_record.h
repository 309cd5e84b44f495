#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace parvane {

class Url;

namespace url {

// A URL as the URL Standard's parser builds it, component by component, before serialization.
struct UrlRecord {
  std::string scheme;
  std::string username;
  std::string password;
  std::optional<std::string> host;  // serialized
  std::optional<std::uint16_t> port;
  bool opaquePath = false;
  std::string opaquePathText;         // when opaquePath
  std::vector<std::string> segments;  // otherwise
  std::optional<std::string> query;
  std::optional<std::string> fragment;
};

// The default port of a special scheme, or none (also for "file", which has no port).
std::optional<std::uint16_t> defaultPort(std::string_view scheme);
bool isSpecialScheme(std::string_view scheme);

}  // namespace url

// Converts between a Url and its components: reads a base URL back into its components and
// serializes the components the parser built, recording where each one starts in the href.
class UrlRecordAccess {
 public:
  static url::UrlRecord recordOf(const Url& url);
  static Url serialize(const url::UrlRecord& record);
};

}  // namespace parvane
