#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "parvane/errors.h"
#include "parvane/options.h"
#include "parvane/report.h"

namespace parvane {

class LinkedStylesheetFilter;
class ParsedStylesheetCache;
class ReportRecorder;
enum class ParseMode;

// Runs inline calls with one fixed configuration. Calls only read the inliner, so one inliner may
// serve several threads at once; the stylesheet caches carry their own locks.
class Inliner {
 public:
  // Bounds of the cache of parsed stylesheets that every Inliner of the process shares: enough
  // for the style elements of a few hundred templates, small enough that the process holds at
  // most a few MiB of CSS.
  static constexpr std::size_t kParsedStylesheetEntries = 256;
  static constexpr std::size_t kParsedStylesheetBytes = 8 << 20;

  // An Inliner is made for every call of the JavaScript API, so the cache outlives it: a batch of
  // calls that share a stylesheet parses and compiles it once.
  explicit Inliner(InlinerOptions options)
      : options_(std::move(options)), parsedStylesheets_(sharedParsedStylesheets()) {}
  // With a cache of its own, shared only by the copies of this inliner.
  Inliner(InlinerOptions options, std::shared_ptr<ParsedStylesheetCache> parsedStylesheets)
      : options_(std::move(options)), parsedStylesheets_(std::move(parsedStylesheets)) {}

  const InlinerOptions& options() const { return options_; }

  // Inlines a complete HTML document.
  Result<std::string> inlineDocument(std::string_view html) const;
  // Inlines an HTML fragment together with a CSS text of its own.
  Result<std::string> inlineFragment(std::string_view html, std::string_view css) const;
  // Inlines a complete HTML document as inlineDocument does, and fills `report` with what became
  // of its CSS.
  Result<std::string> inlineDocument(std::string_view html, InlineReport& report) const;
  // As inlineDocument and inlineFragment, writing the output over `output` and keeping its
  // storage, so that a caller that keeps one string for its calls does not allocate it each time.
  // A failed call leaves `output` unspecified; `report`, when given, is filled as inlineDocument
  // fills it.
  Result<void> inlineDocumentInto(std::string_view html, std::string& output,
                                  InlineReport* report = nullptr) const;
  Result<void> inlineFragmentInto(std::string_view html, std::string_view css,
                                  std::string& output) const;
  // Appends the inlined HTML to `output`. `css` is present exactly in Fragment mode. The text of
  // each linked stylesheet goes through `linkedFilter`, when given, before it is parsed.
  Result<void> inlineTo(std::string_view html, std::optional<std::string_view> css,
                        std::string& output, ParseMode mode, ReportRecorder* report = nullptr,
                        LinkedStylesheetFilter* linkedFilter = nullptr) const;

 private:
  static std::shared_ptr<ParsedStylesheetCache> sharedParsedStylesheets();

  InlinerOptions options_;
  // The options of a parse are part of its key.
  std::shared_ptr<ParsedStylesheetCache> parsedStylesheets_;
};

}  // namespace parvane
