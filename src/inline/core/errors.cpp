/*
 * Builds the error values of the inliner and turns them into text. Each factory wraps one
 * alternative in an InlinerError, taking its strings by value and moving them in, and display()
 * later picks the wording by the alternative held. System failures carry an error number, while
 * failures found by the program itself leave it empty.
 */
#include "parvane/errors.h"

#include <cstring>

namespace parvane {

InlinerError InlinerError::missingStylesheet(std::string path) {
  return InlinerError(MissingStylesheet{std::move(path)});
}

// The text comes from strerror, so this form suits callers that have no message of their own; the
// other overload keeps the caller's text beside the number.
InlinerError InlinerError::osIo(int errorNumber) {
  return InlinerError(Io{errorNumber, std::strerror(errorNumber)});
}

InlinerError InlinerError::osIo(int errorNumber, std::string message) {
  return InlinerError(Io{errorNumber, std::move(message)});
}

InlinerError InlinerError::runtimeIo(std::string message) {
  return InlinerError(Io{std::nullopt, std::move(message)});
}

InlinerError InlinerError::network(std::string location, std::string error) {
  return InlinerError(Network{std::move(location), std::move(error)});
}

InlinerError InlinerError::parse(std::string message) {
  return InlinerError(Parse{std::move(message)});
}

InlinerError InlinerError::treeTooLarge(std::size_t nodeLimit, std::size_t inputBytes) {
  return InlinerError(TreeTooLarge{nodeLimit, inputBytes});
}

InlinerError InlinerError::outputTooLarge(std::size_t byteLimit, std::size_t inputBytes) {
  return InlinerError(OutputTooLarge{byteLimit, inputBytes});
}

// A stop is an Io error without a number, so only its message tells it from other runtimeIo
// errors.
InlinerError InlinerError::stopped() {
  return runtimeIo("Inline call stopped");
}

// The visitor needs an overload for each alternative of detail_, or std::visit does not compile.
std::string InlinerError::display() const {
  struct Display {
    std::string operator()(const MissingStylesheet& e) const {
      return "Missing stylesheet file: " + e.path;
    }
    std::string operator()(const Io& e) const {
      // With number 2 and message "x" the text is "x (os error 2)"; without a number it is "x".
      if (!e.osError) return e.message;
      return e.message + " (os error " + std::to_string(*e.osError) + ")";
    }
    std::string operator()(const Network& e) const { return e.error + ": " + e.location; }
    std::string operator()(const Parse& e) const { return e.message; }
    std::string operator()(const TreeTooLarge& e) const {
      return "Document tree exceeds " + std::to_string(e.nodeLimit) +
             " nodes (the limit for an input of " + std::to_string(e.inputBytes) + " bytes)";
    }
    std::string operator()(const OutputTooLarge& e) const {
      return "Output exceeds " + std::to_string(e.byteLimit) + " bytes (the limit for inputs of " +
             std::to_string(e.inputBytes) + " bytes)";
    }
  };
  return std::visit(Display{}, detail_);
}

}  // namespace parvane
