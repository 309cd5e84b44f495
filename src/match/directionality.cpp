/*
 * Decides an element's direction from its dir attribute first, then from its kind, and for
 * automatic cases from the first strong character found. That character is sought in an input's
 * value or in the text nodes below the element, by a walk that skips subtrees with a direction of
 * their own. An empty result inside these helpers means that no strong character was found; the
 * public function turns it into left-to-right, and its own empty result means that the parent
 * decides.
 */
#include "match/directionality.h"

#include <array>
#include <string_view>

#include "base/ascii_case.h"
#include "base/strong_direction.h"
#include "match/form_state.h"

namespace parvane {
namespace {

using selectors::Direction;

enum class DirState : std::uint8_t { Undefined, LeftToRight, RightToLeft, Auto };

DirState dirState(const ElementData& element) {
  const std::string_view* dir = element.attribute(atoms::dir);
  if (!dir) return DirState::Undefined;
  if (equalsIgnoringAsciiCase(*dir, "ltr")) return DirState::LeftToRight;
  if (equalsIgnoringAsciiCase(*dir, "rtl")) return DirState::RightToLeft;
  if (equalsIgnoringAsciiCase(*dir, "auto")) return DirState::Auto;
  // An unknown or empty value counts as no dir at all, so such an element neither sets a direction
  // nor hides its text from an ancestor's search.
  return DirState::Undefined;
}

bool isHtml(const ElementData& element, Atom localName) {
  return element.name.ns == ns::html && element.name.local == localName;
}

std::optional<Direction> directionOf(StrongDirection strong) {
  switch (strong) {
    case StrongDirection::LeftToRight:
      return Direction::LeftToRight;
    case StrongDirection::RightToLeft:
      return Direction::RightToLeft;
    case StrongDirection::None:
      break;
  }
  return std::nullopt;
}

// The elements whose text the first strong character of an ancestor with dir=auto is not looked
// for in. A template's contents are no part of the document a browser renders.
bool hidesTextFromAuto(const ElementData& element) {
  // Elements of other namespaces are searched even when they carry a dir attribute, as that
  // attribute gives them no direction.
  if (element.name.ns != ns::html) return false;
  for (Atom name : {atoms::bdi, atoms::script, atoms::style, atoms::textarea, atoms::template_}) {
    if (element.name.local == name) return true;
  }
  // A nested dir=auto hides its text too: it resolves a direction for itself.
  return dirState(element) != DirState::Undefined;
}

// The direction of the first strong character of the text below `root`, in tree order.
std::optional<Direction> containedTextDirection(const Document& document, NodeId root) {
  // The root is not put through hidesTextFromAuto, so a bdi, a textarea or an element with
  // dir=auto can have its own text searched.
  NodeId at = document.node(root).firstChild();
  while (at != kNoNode) {
    const Node& node = document.node(at);
    bool descend = false;
    if (const TextData* text = node.asText()) {
      // A text without a strong character does not end the search; the walk goes on to the next
      // node.
      if (std::optional<Direction> direction = directionOf(firstStrongDirection(text->text))) {
        return direction;
      }
    } else if (const ElementNodeData* element = node.asElement()) {
      descend = !hidesTextFromAuto(element->element);
    }
    if (descend && node.firstChild() != kNoNode) {
      at = node.firstChild();
      continue;
    }
    while (at != root && document.node(at).nextSibling == kNoNode) at = document.node(at).parent;
    // The climb stops at the root, so the root's own siblings are not visited.
    if (at == root) break;
    at = document.node(at).nextSibling;
  }
  return std::nullopt;
}

// The inputs whose value gives their direction under dir=auto.
bool takesDirectionFromValue(std::string_view type) {
  static constexpr std::array<std::string_view, 10> kTypes = {
      "hidden", "text", "search", "tel", "url", "email", "password", "submit", "reset", "button"};
  // The comparison is exact, so the type has to arrive in lowercase.
  for (std::string_view candidate : kTypes) {
    if (type == candidate) return true;
  }
  return false;
}

std::optional<Direction> autoDirection(const ElementView& element) {
  const ElementData& data = element.element();
  if (isHtml(data, atoms::input)) {
    // Other input types, such as a checkbox, yield nothing here, and the caller falls back to
    // left-to-right.
    if (!takesDirectionFromValue(inputType(element))) return std::nullopt;
    const std::string_view* value = data.attribute(atoms::value);
    return value ? directionOf(firstStrongDirection(*value)) : std::nullopt;
  }
  // A textarea's value is its text, in which nothing is skipped; it holds no elements.
  return containedTextDirection(element.document(), element.id());
}

}  // namespace

std::optional<Direction> ownDirectionality(const ElementView& element) {
  const ElementData& data = element.element();
  if (data.name.ns != ns::html) return std::nullopt;
  switch (dirState(data)) {
    case DirState::LeftToRight:
      return Direction::LeftToRight;
    case DirState::RightToLeft:
      return Direction::RightToLeft;
    case DirState::Auto:
      return autoDirection(element).value_or(Direction::LeftToRight);
    case DirState::Undefined:
      break;
  }
  // Reached only without a valid dir, so a telephone input with dir=auto still takes its direction
  // from its value.
  if (isHtml(data, atoms::input) && inputType(element) == "tel") return Direction::LeftToRight;
  if (isHtml(data, atoms::bdi)) return autoDirection(element).value_or(Direction::LeftToRight);
  return std::nullopt;
}

}  // namespace parvane
