/*
 * Collects the text of a document's linked stylesheets. The hrefs are sorted and made distinct,
 * then each one is resolved to a location, checked against the confinement, looked up in the cache
 * and, on a miss, loaded and stored. The location text is the key throughout: the same string is
 * checked, looked up, loaded and stored.
 */
#include "inline/loading/linked_stylesheets.h"

#include <algorithm>
#include <cassert>
#include <vector>

#include "inline/loading/load_confinement.h"
#include "inline/loading/loaded_stylesheet_cache.h"

namespace parvane {
StylesheetLocation resolveLocation(std::string_view href, const Url* base) {
  if (std::holds_alternative<Url>(parseUrl(href)) || base == nullptr) {
    return StylesheetLocation::asWritten(href);
  }
  if (href.starts_with("//")) {
    std::string location(base->scheme());
    location.push_back(':');
    location.append(href);
    return StylesheetLocation::resolved(std::move(location));
  }
  UrlParseResult joined = parseUrl(href, base);
  if (const Url* url = std::get_if<Url>(&joined)) {
    return StylesheetLocation::resolved(std::string(url->href()));
  }
  return StylesheetLocation::asWritten(href);
}

std::optional<std::string_view> stylesheetHrefOf(const Document& document, NodeId link) {
  const ElementNodeData* element = document.node(link).asElement();
  const std::string_view* href = element ? element->element.attribute(atoms::href) : nullptr;
  if (!href) return std::nullopt;
  return *href;
}

std::vector<std::string_view> linkedStylesheetHrefs(const Document& document,
                                                    const StyleSources& sources) {
  std::vector<std::string_view> hrefs;
  hrefs.reserve(4);
  for (const StyleSource& source : sources.inDocumentOrder()) {
    if (source.kind != StyleSource::Kind::StylesheetLink) continue;
    if (std::optional<std::string_view> href = stylesheetHrefOf(document, source.element)) {
      hrefs.push_back(*href);
    }
  }
  // string_view compares bytes as unsigned char, so this is byte order; a prefix sorts first.
  std::sort(hrefs.begin(), hrefs.end());
  // std::unique removes only adjacent duplicates, so it depends on the sort above.
  hrefs.erase(std::unique(hrefs.begin(), hrefs.end()), hrefs.end());
  return hrefs;
}

Result<void> gatherLinkedStylesheets(const Document& document, const StyleSources& sources,
                                     const InlinerOptions& options, const std::stop_token& stop,
                                     std::vector<std::string>& sheets) {
  if (!options.loadRemoteStylesheets) return {};
  assert(options.loader != nullptr);
  const Url* base = options.baseUrl ? &*options.baseUrl : nullptr;
  LoadedStylesheetCache* cache = options.cache.get();
  const LoadContext context{options.loadLimits, stop, &options.loadConfinement};

  // On success, each distinct href adds one text, so the text of href i is at i past the size
  // `sheets` had on entry. On an error, the texts already appended stay there. Hrefs such as
  // "a.css" and "./a.css" can resolve to one location and still add a text each.
  for (std::string_view href : linkedStylesheetHrefs(document, sources)) {
    StylesheetLocation location = resolveLocation(href, base);
    // Before the cache, which may hold the text for a call that was allowed it.
    if (Result<void> allowed = checkLocationAllowed(location.text(), options.loadConfinement);
        !allowed) {
      return allowed;
    }
    if (cache != nullptr) {
      // The hit is copied out under the lock, so it cannot be evicted meanwhile.
      LoadedStylesheetCache::Locked entries = cache->lock();
      if (const std::string* cached = entries.lookup(location.text())) {
        sheets.push_back(*cached);
        continue;
      }
    }
    // Checked only after a cache miss, so cached texts are still delivered once a stop has been
    // requested.
    if (context.stop.stop_requested()) {
      return InlinerError::runtimeIo("Stylesheet load stopped: " + std::string(location.text()));
    }
    Result<std::string> loaded = options.loader->load(location.text(), context);
    if (!loaded) return std::move(loaded).error();
    // Copied here because the store below moves the text out of `loaded`.
    sheets.push_back(loaded.value());
    if (cache != nullptr) {
      // The lock is taken afresh, so another call may have stored this location since the lookup;
      // the store then replaces its text.
      cache->lock().store(std::move(location).intoOwned(), std::move(loaded).value());
    }
  }
  return {};
}

}  // namespace parvane
