#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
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

// What one call gives besides its result.
struct CallOptions {
  // The inlined HTML is written over this string, which keeps its storage, and the call's result
  // holds an empty string: a caller that keeps one string for its calls does not allocate it each
  // time. A failed call leaves it unspecified.
  std::string* output = nullptr;
  // Filled with what became of the call's CSS when the call succeeds.
  InlineReport* report = nullptr;
  // Stops the call once a stop is requested, from any thread: its loads, parsing and cascade end
  // early and the call fails. Each call has its own, so that calls sharing an inliner are stopped
  // one by one.
  std::stop_token stop{};
  // Gives the memory of the document's node records back to the system while the output is
  // written, each part once it is written, instead of keeping it for the thread's next call: a
  // call on a document of many MiB then peaks lower, and the next such call faults that memory in
  // again. For a caller that releases its thread's memory after such a call anyway
  // (releaseThreadMemory); the add-on sets it when it does.
  bool releaseTreeWhileWriting = false;
};

// Runs inline calls with one fixed configuration. Calls only read the inliner, so one inliner may
// serve several threads at once; the stylesheet caches carry their own locks.
class Inliner {
 public:
  // Bounds of the cache of parsed stylesheets that every Inliner of the process shares: enough
  // for the style elements of a few hundred templates, small enough that the process holds at
  // most a few MiB of CSS. A template often has two or three style elements, and a batch that
  // goes round more distinct texts than the cache holds finds none of them again, as each is
  // evicted just before it comes back.
  static constexpr std::size_t kParsedStylesheetEntries = 1024;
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
  Result<std::string> inlineDocument(std::string_view html, const CallOptions& call = {}) const;
  // Inlines an HTML fragment together with a CSS text of its own, which applies after all other
  // CSS.
  Result<std::string> inlineFragment(std::string_view html, std::string_view css,
                                     const CallOptions& call = {}) const;

 private:
  // The code-block pass runs the pipeline over the texts it shielded.
  friend Result<std::string> inlineKeepingCodeBlocks(const Inliner& inliner, std::string_view html,
                                                     std::optional<std::string_view> css,
                                                     ParseMode mode, const std::stop_token& stop,
                                                     ReportRecorder* report);

  static std::shared_ptr<ParsedStylesheetCache> sharedParsedStylesheets();

  Result<std::string> run(std::string_view html, std::optional<std::string_view> css,
                          ParseMode mode, const CallOptions& call) const;
  // The pipeline of one call: appends the inlined HTML to `output`. `css` is present exactly in
  // Fragment mode. The text of each linked stylesheet goes through `linkedFilter`, when given,
  // before it is parsed. `releaseTree` as CallOptions::releaseTreeWhileWriting.
  Result<void> inlineTo(std::string_view html, std::optional<std::string_view> css,
                        std::string& output, ParseMode mode, const std::stop_token& stop,
                        ReportRecorder* report = nullptr,
                        LinkedStylesheetFilter* linkedFilter = nullptr,
                        bool releaseTree = false) const;

  InlinerOptions options_;
  // The options of a parse are part of its key.
  std::shared_ptr<ParsedStylesheetCache> parsedStylesheets_;
};

// Gives back the memory the calling thread keeps from its calls for its next ones (the blocks of
// their documents' trees and styles), and the heap's free pages: for a caller that has just made
// a call far larger than its usual ones, which would otherwise hold that memory while it goes on.
void releaseThreadMemory();

}  // namespace parvane
