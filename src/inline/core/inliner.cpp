#include "parvane/inliner.h"

#include "base/utf8_text.h"
#include "inline/code_blocks/code_block_inline.h"
#include "inline/report/report.h"
#include "inline/sources/parsed_stylesheet_cache.h"

namespace parvane {

namespace {

Result<void> runInto(const Inliner& inliner, std::string_view html,
                     std::optional<std::string_view> css, ParseMode mode, ReportRecorder* report,
                     std::string& output) {
  output.clear();
  if (inliner.options().codeBlocks.empty()) {
    // inlineTo reserves the output once the computed styles tell how much they add.
    if (Result<void> done = inliner.inlineTo(html, css, output, mode, report); !done) return done;
  } else {
    Result<std::string> kept = inlineKeepingCodeBlocks(inliner, html, css, mode, report);
    if (!kept) return std::move(kept).error();
    output = std::move(kept).value();
  }
  // The HTML parser repairs its input, but CSS handed in through the C++ API reaches the output
  // unchecked (kept at-rules, style values), so the text is validated once here.
  if (!isValidUtf8(output)) output = utf8Lossy(std::move(output));
  return {};
}

Result<std::string> runToText(const Inliner& inliner, std::string_view html,
                              std::optional<std::string_view> css, ParseMode mode,
                              ReportRecorder* report) {
  std::string output;
  if (Result<void> done = runInto(inliner, html, css, mode, report, output); !done) {
    return std::move(done).error();
  }
  return output;
}

ReportRecorder recorderFor(const InlinerOptions& options) {
  return ReportRecorder({.atRules = options.keepAtRules,
                         .atRuleNames = css::AtRuleNames(options.keptAtRuleNames),
                         .imports = options.keepImports,
                         .uninlinable = options.keepUninlinable,
                         .nestedRules = options.resolveNesting});
}

}  // namespace

std::shared_ptr<ParsedStylesheetCache> Inliner::sharedParsedStylesheets() {
  static const std::shared_ptr<ParsedStylesheetCache> cache =
      std::make_shared<ParsedStylesheetCache>(kParsedStylesheetEntries, kParsedStylesheetBytes);
  return cache;
}

Result<std::string> Inliner::inlineDocument(std::string_view html) const {
  return runToText(*this, html, std::nullopt, ParseMode::WholeDocument, nullptr);
}

Result<std::string> Inliner::inlineDocument(std::string_view html, InlineReport& report) const {
  ReportRecorder recorder = recorderFor(options_);
  Result<std::string> inlined =
      runToText(*this, html, std::nullopt, ParseMode::WholeDocument, &recorder);
  if (inlined) report = recorder.takeReport();
  return inlined;
}

Result<std::string> Inliner::inlineFragment(std::string_view html, std::string_view css) const {
  return runToText(*this, html, css, ParseMode::Fragment, nullptr);
}

Result<void> Inliner::inlineDocumentInto(std::string_view html, std::string& output,
                                         InlineReport* report) const {
  if (!report) return runInto(*this, html, std::nullopt, ParseMode::WholeDocument, nullptr, output);
  ReportRecorder recorder = recorderFor(options_);
  Result<void> inlined =
      runInto(*this, html, std::nullopt, ParseMode::WholeDocument, &recorder, output);
  if (inlined) *report = recorder.takeReport();
  return inlined;
}

Result<void> Inliner::inlineFragmentInto(std::string_view html, std::string_view css,
                                         std::string& output) const {
  return runInto(*this, html, css, ParseMode::Fragment, nullptr, output);
}

}  // namespace parvane
