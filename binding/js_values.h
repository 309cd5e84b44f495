#pragma once

#include <node_api.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "errors.h"
#include "text_buffer.h"
#include "value_source.h"

namespace parvane::binding {

// The JavaScript type of a value, as napi_typeof reports it.
BindingResult<napi_valuetype> typeOf(napi_env env, napi_value value);
// The type as JavaScript's typeof names it, except that null is "null".
std::string_view typeName(napi_valuetype type);

// The conversions below fail with the Node-API status of the failed conversion (for a value of
// the wrong type: StringExpected, BooleanExpected) and a message that names the expected type
// and the type found.

// The UTF-8 text of a JavaScript string, read into `into` in one pass, for the long texts of a
// call.
BindingResult<void> readText(napi_env env, napi_value value, TextBuffer& into);
BindingResult<bool> toBool(napi_env env, napi_value value);
// A JavaScript number as an unsigned 32-bit integer, by Node-API's rules (ToUint32).
BindingResult<std::uint32_t> toUint32(napi_env env, napi_value value);

// The property `name` of `object`; undefined when it does not exist. A throwing getter leaves its
// exception pending and fails with status PendingException.
BindingResult<napi_value> namedProperty(napi_env env, napi_value object, const char* name);

BindingResult<napi_value> createString(napi_env env, std::string_view text);

// The options' conversions read JavaScript values through this.
inline ValueRef refOf(napi_value value) {
  return static_cast<ValueRef>(reinterpret_cast<std::uintptr_t>(value));
}
inline napi_value napiValueOf(ValueRef value) {
  return reinterpret_cast<napi_value>(static_cast<std::uintptr_t>(value));
}

class NapiValueSource final : public ValueSource {
 public:
  explicit NapiValueSource(napi_env env) : env_(env) {}

  BindingResult<ValueKind> kind(ValueRef value) override;
  BindingResult<bool> boolean(ValueRef value) override;
  BindingResult<double> number(ValueRef value) override;
  BindingResult<std::string> text(ValueRef value) override;
  std::string primitiveText(ValueRef value) override;
  BindingResult<bool> isArray(ValueRef value) override;
  BindingResult<std::uint32_t> arrayLength(ValueRef array) override;
  BindingResult<ValueRef> element(ValueRef array, std::uint32_t index) override;
  BindingResult<ValueRef> property(ValueRef object, const char* name) override;
  BindingResult<bool> isAbortSignal(ValueRef object) override;

 private:
  napi_env env_;
};

}  // namespace parvane::binding
