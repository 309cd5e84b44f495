#include "inline/code_blocks/code_block_inline.h"

#include <vector>

#include "inline/code_blocks/code_block_html_shield.h"
#include "inline/code_blocks/code_block_placeholders.h"
#include "inline/core/inliner.h"

namespace parvane {

Result<std::string> inlineKeepingCodeBlocks(const Inliner& inliner, std::string_view html,
                                            std::optional<std::string_view> css, ParseMode mode,
                                            ReportRecorder* report) {
  const InlinerOptions& options = inliner.options();
  // extraCss is read as it is, but its text must not hold anything that looks like a placeholder.
  std::vector<std::string_view> inputs{html};
  if (css) inputs.push_back(*css);
  if (options.extraCss) inputs.push_back(*options.extraCss);
  PlaceholderTable placeholders(options.codeBlocks, inputs);

  std::string shieldedHtml = shieldHtmlCodeBlocks(html, mode, placeholders);
  std::optional<std::string> shieldedCss;
  if (css) shieldedCss = shieldCssCodeBlocks(*css, placeholders);

  std::string output;
  if (Result<void> done = inliner.inlineTo(shieldedHtml, shieldedCss, output, mode, report);
      !done) {
    return std::move(done).error();
  }
  return placeholders.restore(output);
}

}  // namespace parvane
