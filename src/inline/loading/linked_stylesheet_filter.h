#pragma once

#include <string>

#include "parvane/errors.h"

namespace parvane {

// What the caller of an inline call does to the text of each linked stylesheet, loaded or taken
// from the cache, before it is parsed: the cache keeps the text as it was loaded.
class LinkedStylesheetFilter {
 public:
  virtual ~LinkedStylesheetFilter() = default;
  // A failure fails the call.
  virtual Result<void> filter(std::string& css) = 0;
};

}  // namespace parvane
