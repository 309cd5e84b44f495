#pragma once

#include <node_api.h>

#include <cassert>
#include <string>
#include <utility>
#include <variant>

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
class [[nodiscard]] BindingResult {
 public:
  BindingResult(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  BindingResult(BindingError error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & {
    assert(ok());
    return std::get<0>(state_);
  }
  T&& value() && {
    assert(ok());
    return std::get<0>(std::move(state_));
  }
  BindingError&& error() && {
    assert(!ok());
    return std::get<1>(std::move(state_));
  }
  const BindingError& error() const& {
    assert(!ok());
    return std::get<1>(state_);
  }

 private:
  std::variant<T, BindingError> state_;
};

}  // namespace parvane::binding
