#pragma once

#include <string>

#include "parvane/parvane.h"

namespace parvane::wasm {

// The report as JSON, with the fields and the order of the native add-on's report object:
// { dropped, unmatched, declarations, properties, atRules, cascade }.
void writeReportJson(const InlineReport& report, std::string& out);

}  // namespace parvane::wasm
