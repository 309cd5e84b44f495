#pragma once

#include <cassert>
#include <optional>
#include <utility>
#include <variant>

#include "lib/errors.h"

namespace parvane {

// A value or the InlinerError that prevented it.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(InlinerError error) : state_(std::in_place_index<1>, std::move(error)) {}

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
  const T& value() const& {
    assert(ok());
    return std::get<0>(state_);
  }
  const InlinerError& error() const& {
    assert(!ok());
    return std::get<1>(state_);
  }
  InlinerError&& error() && {
    assert(!ok());
    return std::get<1>(std::move(state_));
  }

 private:
  std::variant<T, InlinerError> state_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(InlinerError error) : error_(std::move(error)) {}

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }
  const InlinerError& error() const& {
    assert(!ok());
    return *error_;
  }
  InlinerError&& error() && {
    assert(!ok());
    return std::move(*error_);
  }

 private:
  std::optional<InlinerError> error_;
};

}  // namespace parvane
