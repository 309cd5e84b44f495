#pragma once

// Strings that adopt a buffer of the add-on's (external strings), where the running Node offers
// them: a large result then goes to JavaScript without V8's copy of it beside the add-on's.

#include <node_api.h>

#include <optional>
#include <string>

#include "errors.h"
#include "text_forms.h"
#include "values.h"

namespace parvane::binding {

// Whether the running Node makes strings that adopt a buffer, in both forms.
bool adoptsStrings();

// A string of the `length` Latin-1 bytes at the start of `text`, or of `units`, that takes the
// buffer and frees it once the string is collected (or right away, when Node copies it after
// all). Nothing, the buffer untouched, when Node does not offer such strings: the caller copies.
std::optional<BindingResult<napi_value>> adoptLatin1(napi_env env, std::string& text,
                                                     std::size_t length);
std::optional<BindingResult<napi_value>> adoptUtf16(napi_env env, Utf16Buffer& units);

}  // namespace parvane::binding
