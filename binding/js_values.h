#pragma once

#include <node_api.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "binding_error.h"
#include "text_buffer.h"

namespace parvane::binding {

// The JavaScript type of a value, as napi_typeof reports it.
BindingResult<napi_valuetype> typeOf(napi_env env, napi_value value);
// The type as JavaScript's typeof names it, except that null is "null".
std::string_view typeName(napi_valuetype type);

// The conversions below fail with the Node-API status of the failed conversion (for a value of
// the wrong type: StringExpected, BooleanExpected, NumberExpected) and a message that names the
// expected type and the type found.

// The UTF-8 text of a JavaScript string.
BindingResult<std::string> toText(napi_env env, napi_value value);
// The same text, read into `into` in one pass, for the long texts of a call.
BindingResult<void> readText(napi_env env, napi_value value, TextBuffer& into);
BindingResult<bool> toBool(napi_env env, napi_value value);
// A JavaScript number as an unsigned 32-bit integer, by Node-API's rules (ToUint32).
BindingResult<std::uint32_t> toUint32(napi_env env, napi_value value);

// The property `name` of `object`; undefined when it does not exist. A throwing getter leaves its
// exception pending and fails with status PendingException.
BindingResult<napi_value> namedProperty(napi_env env, napi_value object, const char* name);

BindingResult<napi_value> createString(napi_env env, std::string_view text);

}  // namespace parvane::binding
