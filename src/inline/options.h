#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "inline/stylesheet_loader.h"
#include "url/url.h"

namespace parvane {

class StylesheetCache;

// Nodes any document may have whatever its length, so that short inputs are never refused.
inline constexpr std::size_t kTreeNodeAllowance = 4096;

// The configuration of an Inliner. Built once and not changed afterwards.
struct InlinerOptions {
  bool inlineStyleTags = true;
  bool keepStyleTags = false;
  bool keepLinkTags = false;
  bool keepAtRules = false;
  bool minifyCss = false;
  std::optional<Url> baseUrl;
  bool loadRemoteStylesheets = true;
  std::shared_ptr<StylesheetCache> cache;
  std::optional<std::string> extraCss;
  std::size_t preallocateNodeCapacity = 32;
  // The document tree may hold kTreeNodeAllowance nodes plus this many per input byte; a
  // document that needs more fails instead of exhausting memory. 0 means no limit. Real
  // documents stay far below one node per byte; misnested formatting elements, which the parser
  // recreates in every later block, can make a tree quadratic in its input.
  std::size_t maxTreeNodesPerInputByte = 8;
  std::shared_ptr<const StylesheetLoader> loader = defaultStylesheetLoader();

  // The stateless loader that reads files and fetches http/https URLs.
  static std::shared_ptr<const StylesheetLoader> defaultStylesheetLoader();
};

}  // namespace parvane
