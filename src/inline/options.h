#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "inline/load_context.h"
#include "inline/stylesheet_loader.h"
#include "url/url.h"

namespace parvane {

class StylesheetCache;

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
  std::shared_ptr<const StylesheetLoader> loader = defaultStylesheetLoader();
  LoadLimits loadLimits;
  // Stops the call's loads once a stop is requested, from any thread; the call then fails.
  std::stop_token stopToken;
  // Writes width, height, bgcolor, align and valign attributes from the inlined styles.
  bool applyAttributes = false;
  // Resolves var() in the inlined values and leaves the custom properties out.
  bool resolveCssVariables = false;

  // The stateless loader that reads files and fetches http/https URLs.
  static std::shared_ptr<const StylesheetLoader> defaultStylesheetLoader();
};

}  // namespace parvane
