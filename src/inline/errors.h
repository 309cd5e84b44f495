#pragma once

#include <optional>
#include <string>
#include <variant>

namespace parvane {

// The one error type of the inliner core. Every failure of an inline call ends as one of these;
// its display text is what a JavaScript caller sees as the message.
class InlinerError {
 public:
  enum class Kind { MissingStylesheet, Io, Network, Parse };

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

  static InlinerError missingStylesheet(std::string path);
  static InlinerError osIo(int errorNumber);
  static InlinerError runtimeIo(std::string message);
  static InlinerError network(std::string location, std::string error);
  static InlinerError parse(std::string message);

  Kind kind() const { return static_cast<Kind>(detail_.index()); }
  const std::variant<MissingStylesheet, Io, Network, Parse>& detail() const { return detail_; }

  std::string display() const;

 private:
  explicit InlinerError(std::variant<MissingStylesheet, Io, Network, Parse> detail)
      : detail_(std::move(detail)) {}

  std::variant<MissingStylesheet, Io, Network, Parse> detail_;
};

}  // namespace parvane
