#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "html/parse_mode.h"
#include "inline/options.h"
#include "inline/result.h"

namespace parvane {

// Initial capacity of the output buffer: one and a half times the input, rounded half away from
// zero, saturating at the largest 64-bit value.
std::uint64_t outputCapacity(std::uint64_t inputLength);

// Runs inline calls with one fixed configuration. Calls only read the inliner, so one inliner may
// serve several threads at once; the stylesheet cache carries its own lock.
class Inliner {
 public:
  explicit Inliner(InlinerOptions options) : options_(std::move(options)) {}

  const InlinerOptions& options() const { return options_; }

  // Inlines a complete HTML document.
  Result<std::string> inlineDocument(std::string_view html) const;
  // Inlines an HTML fragment together with a CSS text of its own.
  Result<std::string> inlineFragment(std::string_view html, std::string_view css) const;
  // Appends the inlined HTML to `output`. `css` is present exactly in Fragment mode.
  Result<void> inlineTo(std::string_view html, std::optional<std::string_view> css,
                        std::string& output, ParseMode mode) const;

 private:
  InlinerOptions options_;
};

}  // namespace parvane
