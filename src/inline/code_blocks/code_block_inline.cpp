#include "inline/code_blocks/code_block_inline.h"

#include <deque>
#include <vector>

#include "inline/code_blocks/code_block_html_shield.h"
#include "inline/code_blocks/code_block_placeholders.h"
#include "inline/core/output_limit.h"
#include "inline/loading/linked_stylesheet_filter.h"
#include "parvane/inliner.h"

namespace parvane {
namespace {

// Linked stylesheets are read after the prefix was chosen: each is checked for it, then shielded.
// The table views the blocks, so the loaded texts are kept until the output is restored.
class LinkedStylesheetShield final : public LinkedStylesheetFilter {
 public:
  explicit LinkedStylesheetShield(PlaceholderTable& placeholders) : placeholders_(placeholders) {}

  Result<void> filter(std::string& css) override {
    if (placeholders_.occursIn(css)) {
      heldPrefix_ = true;
      return InlinerError::runtimeIo("A linked stylesheet holds the code block placeholder prefix");
    }
    loadedBytes_ += css.size();
    loaded_.push_back(std::move(css));
    css = shieldCssCodeBlocks(loaded_.back(), placeholders_);
    return {};
  }

  bool heldPrefix() const { return heldPrefix_; }
  std::size_t loadedBytes() const { return loadedBytes_; }

 private:
  PlaceholderTable& placeholders_;
  std::deque<std::string> loaded_;
  std::size_t loadedBytes_ = 0;
  bool heldPrefix_ = false;
};

// A prefix is 8 random letters long: a stylesheet holds it by chance once in 26^8 calls, so that
// a few draws are always enough, and a stylesheet that held each of them was made to fail.
constexpr int kPrefixDraws = 4;

}  // namespace

Result<std::string> inlineKeepingCodeBlocks(const Inliner& inliner, std::string_view html,
                                            std::optional<std::string_view> css, ParseMode mode,
                                            const std::stop_token& stop, ReportRecorder* report) {
  const InlinerOptions& options = inliner.options();
  // extraCss is read as it is, but its text must not hold anything that looks like a placeholder.
  std::vector<std::string_view> inputs{html};
  if (css) inputs.push_back(*css);
  if (options.extraCss) inputs.push_back(*options.extraCss);
  for (int draw = 1;; ++draw) {
    PlaceholderTable placeholders(options.codeBlocks, inputs);
    std::string shieldedHtml = shieldHtmlCodeBlocks(html, mode, placeholders, stop);
    std::optional<std::string> shieldedCss;
    if (css) shieldedCss = shieldCssCodeBlocks(*css, placeholders);
    if (stop.stop_requested()) return InlinerError::stopped();

    LinkedStylesheetShield linkedShield(placeholders);
    std::string output;
    Result<void> done =
        inliner.inlineTo(shieldedHtml, shieldedCss, output, mode, stop, report, &linkedShield);
    if (done) {
      std::size_t inputBytes = linkedShield.loadedBytes();
      for (std::string_view input : inputs) inputBytes += input.size();
      std::size_t limit = outputByteLimit(options, inputBytes);
      if (std::optional<std::string> restored = placeholders.restore(output, limit)) {
        return std::move(*restored);
      }
      return InlinerError::outputTooLarge(limit, inputBytes);
    }
    if (!linkedShield.heldPrefix() || draw == kPrefixDraws) return std::move(done).error();
  }
}

}  // namespace parvane
