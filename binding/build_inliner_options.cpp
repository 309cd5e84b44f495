/*
 * Turns the options read from JavaScript into the inliner's own options. Fields are checked and
 * copied one after another, absent ones getting a default, and the first invalid value ends the
 * conversion with a BindingError instead of a partial result.
 */
#include <memory>
#include <variant>

#include "options.h"
#include "parvane/parvane.h"

namespace parvane::binding {

// Takes the options by value, so that strings and lists can be moved into the result.
BindingResult<InlinerOptions> buildInlinerOptions(Options options) {
  InlinerOptions result;

  if (options.baseUrl) {
    UrlParseResult parsed = parseUrl(*options.baseUrl);
    if (const UrlError* error = std::get_if<UrlError>(&parsed)) {
      return BindingError{napi_invalid_arg,
                          std::string(urlErrorText(*error)) + ": " + *options.baseUrl};
    }
    result.baseUrl = std::get<Url>(std::move(parsed));
  }

  if (options.cache) {
    if (options.cache->size == 0) {
      return BindingError{napi_generic_failure, "Cache size must be an integer greater than zero"};
    }
    // The cache object is created here from the size alone, so each conversion that asks for a
    // cache makes a new one.
    result.cache = std::make_shared<LoadedStylesheetCache>(options.cache->size);
  }

  result.inlineStyleTags = options.inlineStyleTags.value_or(true);
  result.keepStyleTags = options.keepStyleTags.value_or(false);
  result.keepLinkTags = options.keepLinkTags.value_or(false);
  // The flag and the names travel together: `true` gives keep with no names, `["media"]` gives
  // keep with one name, and an empty array gives the same as `false`.
  if (options.keepAtRules) {
    result.keepAtRules = options.keepAtRules->keep;
    result.keptAtRuleNames = std::move(options.keepAtRules->names);
  }
  result.minifyCss = options.minifyCss.value_or(false);
  result.loadRemoteStylesheets = options.loadRemoteStylesheets.value_or(true);
  result.preallocateNodeCapacity = options.preallocateNodeCapacity.value_or(32);
  // When absent, the value that InlinerOptions starts with stays in place.
  if (options.maxTreeNodesPerInputByte) {
    result.maxTreeNodesPerInputByte = *options.maxTreeNodesPerInputByte;
  }
  result.extraCss = std::move(options.extraCss);
  // A default-constructed LoadLimits supplies whichever limits were not given, so their defaults
  // are not repeated here.
  const LoadLimits defaults;
  result.loadLimits.connectTimeout = options.connectTimeout
                                         ? std::chrono::milliseconds(*options.connectTimeout)
                                         : defaults.connectTimeout;
  result.loadLimits.totalTimeout = options.totalTimeout
                                       ? std::chrono::milliseconds(*options.totalTimeout)
                                       : defaults.totalTimeout;
  result.loadLimits.maxStylesheetSize =
      options.maxStylesheetSize.value_or(defaults.maxStylesheetSize);
  result.invalidStyleAttributes =
      options.invalidStyleAttributes.value_or(InvalidStyleAttributes::Error);
  result.keepUninlinable = options.keepUninlinable.value_or(false);
  result.importantUninlinable = options.importantUninlinable.value_or(false);
  result.keepImports = options.keepImports.value_or(false);
  result.keepFallbacks = options.keepFallbacks.value_or(false);
  result.resolveNesting = options.resolveNesting.value_or(false);
  if (options.codeBlocks) {
    // One item can stand for several delimiter pairs, so the lists are joined in order: items of
    // two and one pairs give three entries.
    for (std::vector<CodeBlockDelimiters>& item : *options.codeBlocks) {
      result.codeBlocks.insert(result.codeBlocks.end(), item.begin(), item.end());
    }
  }
  result.applyAttributes = options.applyAttributes.value_or(false);
  result.resolveCssVariables = options.resolveCssVariables.value_or(false);
  result.fragmentContext = std::move(options.fragmentContext);
  result.keepAttributeOrder = options.keepAttributeOrder.value_or(false);
  if (options.excludedProperties)
    result.excludedProperties = std::move(*options.excludedProperties);
  if (options.stylesheetRoot) {
    // An empty string is refused, not taken as if no root had been given.
    if (options.stylesheetRoot->empty()) {
      return BindingError{napi_invalid_arg, "stylesheetRoot must name a folder, got \"\""};
    }
    result.loadConfinement.stylesheetRoot = std::move(options.stylesheetRoot);
  }
  if (options.allowedOrigins) {
    // The list is created before the loop, so an empty array gives a present but empty list, which
    // stays distinct from an absent option.
    std::vector<std::string>& origins = result.loadConfinement.allowedOrigins.emplace();
    for (const std::string& text : *options.allowedOrigins) {
      // Taken as a browser writes an origin, so that "https://CDN.example:443" is
      // "https://cdn.example"; anything more than an origin is refused rather than ignored.
      UrlParseResult parsed = parseUrl(text);
      const Url* url = std::get_if<Url>(&parsed);
      bool isOrigin = url && (url->scheme() == "http" || url->scheme() == "https") &&
                      url->href() == originOf(*url) + "/" && !text.ends_with('/');
      if (!isOrigin) {
        return BindingError{napi_invalid_arg,
                            "Expected an origin such as https://cdn.example or "
                            "http://127.0.0.1:8080 in allowedOrigins, got \"" +
                                text + "\""};
      }
      // Stores the normalized origin and not the text as given, so differences in case or a
      // default port do not matter later.
      origins.push_back(originOf(*url));
    }
  }
  result.validateValues = options.validateValues.value_or(false);
  result.xmlMode = options.xmlMode.value_or(false);
  result.asciiOutput = options.asciiOutput.value_or(false);
  result.inlinePseudoElements = options.inlinePseudoElements.value_or(false);
  // The default stylesheet loader is attached by InlinerOptions itself.
  return result;
}

}  // namespace parvane::binding
