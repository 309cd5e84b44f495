#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <utility>

namespace parvane::binding {

// The UTF-8 bytes of a JavaScript string, in storage that is not cleared before it is written,
// since Node-API writes it whole, and that a later read may reuse.
class TextBuffer {
 public:
  TextBuffer() = default;
  TextBuffer(TextBuffer&& other) noexcept
      : bytes_(std::move(other.bytes_)),
        capacity_(std::exchange(other.capacity_, 0)),
        size_(std::exchange(other.size_, 0)) {}
  TextBuffer& operator=(TextBuffer&& other) noexcept {
    bytes_ = std::move(other.bytes_);
    capacity_ = std::exchange(other.capacity_, 0);
    size_ = std::exchange(other.size_, 0);
    return *this;
  }

  std::string_view view() const { return {bytes_.get(), size_}; }
  std::size_t capacity() const { return capacity_; }

  // Room for `capacity` bytes, holding nothing yet.
  char* prepare(std::size_t capacity) {
    size_ = 0;
    if (capacity > capacity_) {
      bytes_.reset();
      bytes_ = std::make_unique_for_overwrite<char[]>(capacity);
      capacity_ = capacity;
    }
    return bytes_.get();
  }
  void setSize(std::size_t size) { size_ = size; }

 private:
  std::unique_ptr<char[]> bytes_;
  std::size_t capacity_ = 0;
  std::size_t size_ = 0;
};

}  // namespace parvane::binding
