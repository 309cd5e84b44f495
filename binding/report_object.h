#pragma once

#include <node_api.h>

#include <string>

#include "errors.h"
#include "parvane/parvane.h"

namespace parvane::binding {

// The `{ html, report }` object of an inlineReport call, the report as the add-on hands it to
// index.js: `{ dropped, unmatched, properties, atRules }`, each an array of plain objects. The
// html is used up as createOutputString uses it.
BindingResult<napi_value> createReportedResult(napi_env env, std::string& html,
                                               const InlineReport& report);

}  // namespace parvane::binding
