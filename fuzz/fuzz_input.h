#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace parvane::fuzzing {

// The bytes of one fuzz input, read from the front: choices first, then texts separated by NUL
// bytes. Running out of input is not an error: every read then gives zero or an empty text, so
// any byte string is a valid input.
class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size)
      : rest_(reinterpret_cast<const char*>(data), size) {}

  std::uint8_t byte() {
    if (rest_.empty()) return 0;
    auto value = static_cast<std::uint8_t>(rest_.front());
    rest_.remove_prefix(1);
    return value;
  }

  // The text up to the next NUL byte (which is consumed), or everything left.
  std::string_view text() {
    std::size_t end = rest_.find('\0');
    std::string_view piece = rest_.substr(0, end);
    rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
    return piece;
  }

  std::string_view rest() const { return rest_; }

 private:
  std::string_view rest_;
};

}  // namespace parvane::fuzzing
