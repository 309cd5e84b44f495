/*
 * Hands out a JavaScript array in two steps, the length first and then single elements, returning
 * a failed Node-API call as its status with a message.
 */
#include "js_arrays.h"

#include <string>

#include "js_values.h"

namespace parvane::binding {

BindingResult<std::uint32_t> arrayLength(napi_env env, napi_value value) {
  bool isArray = false;
  if (napi_status status = napi_is_array(env, value, &isArray); status != napi_ok) {
    return BindingError{status, "Failed to check for an array"};
  }
  // Tested before the length is read so that the message can name the type found: null ends in
  // "got null", a plain object in "got object".
  if (!isArray) {
    BindingResult<napi_valuetype> type = typeOf(env, value);
    std::string found = type ? std::string(typeName(type.value())) : "a value of unknown type";
    return BindingError{napi_object_expected, "Expected an array, got " + found};
  }
  std::uint32_t length = 0;
  if (napi_status status = napi_get_array_length(env, value, &length); status != napi_ok) {
    return BindingError{status, "Failed to read the length of an array"};
  }
  return length;
}

// An index past the end is no failure: Node-API succeeds and the element is undefined.
BindingResult<napi_value> arrayElement(napi_env env, napi_value array, std::uint32_t index) {
  napi_value element;
  if (napi_status status = napi_get_element(env, array, index, &element); status != napi_ok) {
    return BindingError{status, "Failed to read an array element"};
  }
  return element;
}

}  // namespace parvane::binding
