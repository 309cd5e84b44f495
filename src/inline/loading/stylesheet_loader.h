#pragma once

#include <string>
#include <string_view>

#include "inline/core/result.h"
#include "inline/loading/load_context.h"

namespace parvane {

// Reads a stylesheet's text from a location: a file path or an http/https URL.
// Implementations must allow concurrent use, and should honour the context's limits and stop token.
class StylesheetLoader {
 public:
  virtual ~StylesheetLoader() = default;
  virtual Result<std::string> load(std::string_view location, const LoadContext& context) const = 0;
};

}  // namespace parvane
