#include "selectors/list_validity.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "base/ascii_case.h"

namespace parvane::selectors {
namespace {

// The pseudo-classes of the Selectors and HTML standards, and those browsers ship, that the
// selector parser does not read: what they select depends on the reader, the form's input or the
// shadow tree, never on the document as written.
constexpr std::array<std::string_view, 36> kKnownUndecidablePseudoClasses = {
    "active-view-transition",
    "autofill",
    "blank",
    "buffering",
    "closed",
    "current",
    "focus-visible",
    "focus-within",
    "fullscreen",
    "future",
    "host",
    "host-context",
    "in-range",
    "invalid",
    "local-link",
    "modal",
    "muted",
    "open",
    "out-of-range",
    "past",
    "paused",
    "picture-in-picture",
    "playing",
    "popover-open",
    "seeking",
    "stalled",
    "state",
    "target-within",
    "user-invalid",
    "user-valid",
    "valid",
    "volume-locked",
    "window-inactive",
    "xr-overlay",
    "active-view-transition-type",
    "has-slotted",
};

}  // namespace

bool dropsTheWholeList(const SelectorParseError& error) {
  switch (error.kind) {
    case SelectorParseErrorKind::UnsupportedPseudoClass:
      if (error.name.starts_with('-')) return false;
      return std::none_of(
          kKnownUndecidablePseudoClasses.begin(), kKnownUndecidablePseudoClasses.end(),
          [&](std::string_view known) { return equalsIgnoringAsciiCase(error.name, known); });
    case SelectorParseErrorKind::PseudoElement:
    case SelectorParseErrorKind::TooComplex:
      return false;
    default:
      return true;
  }
}

}  // namespace parvane::selectors
