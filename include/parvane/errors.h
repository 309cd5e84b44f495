#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <variant>

#include "parvane/expected.h"

namespace parvane {

// The one error type of the inliner core. Every failure of an inline call ends as one of these;
// its display text is what a JavaScript caller sees as the message.
class InlinerError {
 public:
  enum class Kind { MissingStylesheet, Io, Network, Parse, TreeTooLarge, OutputTooLarge };

  struct MissingStylesheet {
    std::string path;
  };
  // An input/output failure: an operating-system error number, or a runtime error with its text.
  struct Io {
    std::optional<int> osError;
    std::string message;
  };
  struct Network {
    std::string location;
    std::string error;
  };
  struct Parse {
    std::string message;
  };
  // The document's tree would need more nodes than the limit its input length allows.
  struct TreeTooLarge {
    std::size_t nodeLimit;
    std::size_t inputBytes;
  };
  // The output would be longer than the limit its inputs' length allows.
  struct OutputTooLarge {
    std::size_t byteLimit;
    std::size_t inputBytes;
  };

  static InlinerError missingStylesheet(std::string path);
  static InlinerError osIo(int errorNumber);
  // An error numbered by another system than this program's C library: the host that runs the
  // WebAssembly build, whose number and message the native build would show.
  static InlinerError osIo(int errorNumber, std::string message);
  static InlinerError runtimeIo(std::string message);
  static InlinerError network(std::string location, std::string error);
  static InlinerError parse(std::string message);
  static InlinerError treeTooLarge(std::size_t nodeLimit, std::size_t inputBytes);
  static InlinerError outputTooLarge(std::size_t byteLimit, std::size_t inputBytes);
  // An inline call whose stop was requested while it computed.
  static InlinerError stopped();

  Kind kind() const { return static_cast<Kind>(detail_.index()); }
  const std::variant<MissingStylesheet, Io, Network, Parse, TreeTooLarge, OutputTooLarge>& detail()
      const {
    return detail_;
  }

  std::string display() const;

 private:
  explicit InlinerError(
      std::variant<MissingStylesheet, Io, Network, Parse, TreeTooLarge, OutputTooLarge> detail)
      : detail_(std::move(detail)) {}

  std::variant<MissingStylesheet, Io, Network, Parse, TreeTooLarge, OutputTooLarge> detail_;
};

// A value or the InlinerError that prevented it.
template <class T>
using Result = Expected<T, InlinerError>;

}  // namespace parvane
