#pragma once

#include <string>

#include "html/dom/document.h"
#include "parvane/plain_text.h"

namespace parvane {

// The text of a parsed document, as toPlainText gives it.
std::string plainTextOf(const Document& document, const PlainTextOptions& options);

}  // namespace parvane
