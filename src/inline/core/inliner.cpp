/*
 * Runs one inline call from its options to the finished text. Both public entry points go through
 * run(), which differs for them only in the parse mode and in whether CSS is passed. It takes the
 * direct path through inlineTo, or the placeholder path when code block delimiters are set, then
 * makes the result valid UTF-8 and hands over the report.
 */
#include "parvane/inliner.h"

#include "base/block_cache.h"
#include "base/utf8_text.h"
#include "html/parse_mode.h"
#include "inline/code_blocks/code_block_inline.h"
#include "inline/report/report.h"
#include "inline/sources/parsed_stylesheet_cache.h"

namespace parvane {

namespace {

ReportRecorder recorderFor(const InlinerOptions& options) {
  return ReportRecorder({.atRules = options.keepAtRules,
                         .atRuleNames = css::AtRuleNames(options.keptAtRuleNames),
                         .imports = options.keepImports,
                         .uninlinable = options.keepUninlinable,
                         .nestedRules = options.resolveNesting});
}

}  // namespace

// The static local is built once, on the first call, even when threads race for it; every caller
// then shares the same cache.
std::shared_ptr<ParsedStylesheetCache> Inliner::sharedParsedStylesheets() {
  static const std::shared_ptr<ParsedStylesheetCache> cache =
      std::make_shared<ParsedStylesheetCache>(kParsedStylesheetEntries, kParsedStylesheetBytes);
  return cache;
}

Result<std::string> Inliner::inlineDocument(std::string_view html, const CallOptions& call) const {
  return run(html, std::nullopt, ParseMode::WholeDocument, call);
}

Result<std::string> Inliner::inlineFragment(std::string_view html, std::string_view css,
                                            const CallOptions& call) const {
  return run(html, css, ParseMode::Fragment, call);
}

Result<std::string> Inliner::run(std::string_view html, std::optional<std::string_view> css,
                                 ParseMode mode, const CallOptions& call) const {
  std::string ownOutput;
  // With call.output set the text goes there, and the string returned at the end is empty.
  std::string& output = call.output ? *call.output : ownOutput;
  std::optional<ReportRecorder> recorder;
  if (call.report) recorder.emplace(recorderFor(options_));
  ReportRecorder* report = recorder ? &*recorder : nullptr;
  // Drops what an earlier call left in the caller's string, so `html` and `css` must not be views
  // of it.
  output.clear();
  if (options_.codeBlocks.empty()) {
    // inlineTo reserves the output once the computed styles tell how much they add.
    if (Result<void> done = inlineTo(html, css, output, mode, call.stop, report, nullptr,
                                     call.releaseTreeWhileWriting);
        !done) {
      return std::move(done).error();
    }
  } else {
    // The restored text arrives as a whole, so on an error here `output` stays empty.
    Result<std::string> kept = inlineKeepingCodeBlocks(*this, html, css, mode, call.stop, report);
    if (!kept) return std::move(kept).error();
    output = std::move(kept).value();
  }
  // The HTML parser repairs its input, but CSS handed in through the C++ API reaches the output
  // unchecked (kept at-rules, style values), so the text is validated once here.
  if (!isValidUtf8(output)) output = utf8Lossy(std::move(output));
  // Reached only on success: a failed call leaves the caller's report as it was.
  if (recorder) *call.report = recorder->takeReport();
  return ownOutput;
}

void releaseThreadMemory() {
  releaseCachedBlocks();
  releaseFreeHeapPages();
}

}  // namespace parvane
