#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "html/dom/document.h"
#include "inline/sources/style_sources.h"
#include "parvane/errors.h"
#include "parvane/options.h"
#include "parvane/url.h"

namespace parvane {

// Where a linked stylesheet is read from: the href itself when it is used as written (a view of
// the attribute value), otherwise a text of its own.
class StylesheetLocation {
 public:
  static StylesheetLocation asWritten(std::string_view href) { return StylesheetLocation(href); }
  static StylesheetLocation resolved(std::string text) {
    return StylesheetLocation(std::move(text));
  }

  std::string_view text() const {
    if (const auto* view = std::get_if<std::string_view>(&text_)) return *view;
    return std::get<std::string>(text_);
  }

  // The text as an owned string: moved out when it is owned, copied from the href otherwise.
  std::string intoOwned() && {
    if (auto* owned = std::get_if<std::string>(&text_)) return std::move(*owned);
    return std::string(std::get<std::string_view>(text_));
  }

 private:
  explicit StylesheetLocation(std::variant<std::string_view, std::string> text)
      : text_(std::move(text)) {}

  std::variant<std::string_view, std::string> text_;
};

// The location of a stylesheet link's href:
// - an href that is an absolute URL on its own, or any href without a base URL: as written;
// - an href starting with "//" (a scheme-relative URL): the base URL's scheme, ":", the href;
// - any other href: the href parsed against the base URL, or as written when that fails.
StylesheetLocation resolveLocation(std::string_view href, const Url* base);

// The href of a stylesheet link, when it has one.
std::optional<std::string_view> stylesheetHrefOf(const Document& document, NodeId link);

// The distinct hrefs of the document's stylesheet links in byte order, the order they are loaded
// in; views of the attribute values.
std::vector<std::string_view> linkedStylesheetHrefs(const Document& document,
                                                    const StyleSources& sources);

// Appends the text of every stylesheet the document links to `sheets`, one string each, in the
// order of linkedStylesheetHrefs: the hrefs are taken in byte order, each distinct text once,
// whatever their order in the document (where they apply in it is the caller's business); each is
// resolved against `baseUrl`, served from the cache when it holds the location, and otherwise
// loaded by the options' loader and stored in the cache. The cache's lock is never held while
// loading; each load runs under the options' limits and the call's stop token. The first failed
// load ends the gathering with its error, and so does a requested stop before a load.
//
// Throws CachePoisonedError when the cache's lock was poisoned by an earlier failed holder.
Result<void> gatherLinkedStylesheets(const Document& document, const StyleSources& sources,
                                     const InlinerOptions& options, const std::stop_token& stop,
                                     std::vector<std::string>& sheets);

}  // namespace parvane
