#include "inline/inliner.h"

#include "base/utf8_text.h"
#include "inline/code_block_inline.h"
#include "inline/report.h"

namespace parvane {

namespace {

Result<std::string> inlineToText(const Inliner& inliner, std::string_view html,
                                 std::optional<std::string_view> css, ParseMode mode,
                                 ReportRecorder* report) {
  // inlineTo reserves the output once the computed styles tell how much they add.
  std::string output;
  if (Result<void> done = inliner.inlineTo(html, css, output, mode, report); !done) {
    return std::move(done).error();
  }
  return output;
}

Result<std::string> runToText(const Inliner& inliner, std::string_view html,
                              std::optional<std::string_view> css, ParseMode mode,
                              ReportRecorder* report) {
  Result<std::string> inlined = inliner.options().codeBlocks.empty()
                                    ? inlineToText(inliner, html, css, mode, report)
                                    : inlineKeepingCodeBlocks(inliner, html, css, mode, report);
  if (!inlined) return inlined;
  std::string output = std::move(inlined).value();
  // The HTML parser repairs its input, but CSS handed in through the C++ API reaches the output
  // unchecked (kept at-rules, style values), so the text is validated once here.
  if (!isValidUtf8(output)) output = utf8Lossy(std::move(output));
  return output;
}

}  // namespace

std::shared_ptr<ParsedStylesheetCache> Inliner::sharedParsedStylesheets() {
  // A function-local static is initialised once, on first use, even when several threads arrive
  // together; each caller gets a shared_ptr copy and so co-owns the cache.
  static const std::shared_ptr<ParsedStylesheetCache> cache =
      std::make_shared<ParsedStylesheetCache>(kParsedStylesheetEntries, kParsedStylesheetBytes);
  return cache;
}

Result<std::string> Inliner::inlineDocument(std::string_view html) const {
  return runToText(*this, html, std::nullopt, ParseMode::WholeDocument, nullptr);
}

Result<std::string> Inliner::inlineDocument(std::string_view html, InlineReport& report) const {
  ReportRecorder recorder({.atRules = options_.keepAtRules,
                           .imports = options_.keepImports,
                           .uninlinable = options_.keepUninlinable,
                           .nestedRules = options_.resolveNesting});
  Result<std::string> inlined =
      runToText(*this, html, std::nullopt, ParseMode::WholeDocument, &recorder);
  if (inlined) report = recorder.takeReport();
  return inlined;
}

Result<std::string> Inliner::inlineFragment(std::string_view html, std::string_view css) const {
  // The CSS is passed on even when it is empty, since inlineTo expects it to be present in
  // Fragment mode.
  return runToText(*this, html, css, ParseMode::Fragment, nullptr);
}

}  // namespace parvane
