#pragma once

#include <node_api.h>

#include <string>
#include <string_view>
#include <utility>

#include "base/expected.h"

namespace parvane::binding {

// A failure of the binding layer: the Node-API status it is reported with and the message that
// the thrown Error carries.
struct BindingError {
  napi_status status;
  std::string reason;

  // The same failure, its message extended by `suffix` (for example " on Options.cache").
  BindingError withSuffix(std::string_view suffix) && {
    reason.append(suffix);
    return std::move(*this);
  }
};

// A value or the BindingError that prevented it.
template <class T>
using BindingResult = Expected<T, BindingError>;

}  // namespace parvane::binding
