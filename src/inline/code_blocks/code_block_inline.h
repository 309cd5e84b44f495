#pragma once

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "html/parse_mode.h"
#include "parvane/errors.h"

namespace parvane {

class Inliner;
class ReportRecorder;

// Inlines `html` (and a fragment's `css`) with the template code blocks of the inliner's
// `codeBlocks` option passed through unchanged: each block is replaced by a placeholder before
// parsing and put back into the serialized output.
Result<std::string> inlineKeepingCodeBlocks(const Inliner& inliner, std::string_view html,
                                            std::optional<std::string_view> css, ParseMode mode,
                                            const std::stop_token& stop, ReportRecorder* report);

}  // namespace parvane
