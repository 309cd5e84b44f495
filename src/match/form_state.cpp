#include "match/form_state.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

#include "base/ascii_case.h"

namespace parvane {
namespace {

using selectors::PseudoClass;

bool isHtml(const ElementView& element, Atom localName) {
  return element.hasNamespace(ns::html) && element.hasLocalName(localName);
}

bool hasAttribute(const ElementView& element, Atom name) {
  return element.element().attribute(name) != nullptr;
}

}  // namespace

std::string_view inputType(const ElementView& input) {
  static constexpr std::array<std::string_view, 22> kTypes = {
      "hidden", "text",  "search",         "tel",    "url",   "email", "password", "date",  "month",
      "week",   "time",  "datetime-local", "number", "range", "color", "checkbox", "radio", "file",
      "submit", "image", "reset",          "button"};
  const std::string_view* type = input.element().attribute(atoms::type);
  if (type) {
    for (std::string_view known : kTypes) {
      if (equalsIgnoringAsciiCase(*type, known)) return known;
    }
  }
  return "text";
}

namespace {

template <std::size_t N>
bool isOneOf(std::string_view type, const std::array<std::string_view, N>& types) {
  for (std::string_view candidate : types) {
    if (type == candidate) return true;
  }
  return false;
}

bool isCheckable(const ElementView& element) {
  if (!isHtml(element, atoms::input)) return false;
  std::string_view type = inputType(element);
  return type == "checkbox" || type == "radio";
}

// The first legend element child of a fieldset, whose contents a disabled fieldset spares.
std::optional<ElementView> firstLegendChild(const ElementView& fieldset) {
  for (std::optional<ElementView> child = fieldset.firstElementChild(); child;
       child = child->nextSiblingElement()) {
    if (isHtml(*child, atoms::legend)) return child;
  }
  return std::nullopt;
}

// A descendant of a fieldset with a disabled attribute, outside that fieldset's first legend.
bool inDisabledFieldset(const ElementView& element) {
  ElementView below = element;
  for (std::optional<ElementView> ancestor = element.parentElement(); ancestor;
       ancestor = ancestor->parentElement()) {
    if (isHtml(*ancestor, atoms::fieldset) && hasAttribute(*ancestor, atoms::disabled)) {
      std::optional<ElementView> legend = firstLegendChild(*ancestor);
      if (!legend || !(*legend == below)) return true;
    }
    below = *ancestor;
  }
  return false;
}

bool isDisabledOption(const ElementView& option) {
  if (hasAttribute(option, atoms::disabled)) return true;
  std::optional<ElementView> parent = option.parentElement();
  return parent && isHtml(*parent, atoms::optgroup) && hasAttribute(*parent, atoms::disabled);
}

// The elements :enabled and :disabled apply to.
bool canBeDisabled(const ElementView& element) {
  if (!element.hasNamespace(ns::html)) return false;
  for (Atom name : {atoms::button, atoms::input, atoms::select, atoms::textarea, atoms::optgroup,
                    atoms::option, atoms::fieldset}) {
    if (element.hasLocalName(name)) return true;
  }
  return false;
}

bool isActuallyDisabled(const ElementView& element) {
  if (element.hasLocalName(atoms::option)) return isDisabledOption(element);
  if (element.hasLocalName(atoms::optgroup)) return hasAttribute(element, atoms::disabled);
  return hasAttribute(element, atoms::disabled) || inDisabledFieldset(element);
}

// The select whose list of options holds the option: its parent, or its optgroup's parent.
std::optional<ElementView> owningSelect(const ElementView& option) {
  std::optional<ElementView> parent = option.parentElement();
  if (parent && isHtml(*parent, atoms::optgroup)) parent = parent->parentElement();
  if (parent && isHtml(*parent, atoms::select)) return parent;
  return std::nullopt;
}

// Calls visit(option) for each option of the select's list of options, in tree order.
template <class Visitor>
void forEachOption(const ElementView& select, Visitor&& visit) {
  for (std::optional<ElementView> child = select.firstElementChild(); child;
       child = child->nextSiblingElement()) {
    if (isHtml(*child, atoms::option)) {
      visit(*child);
    } else if (isHtml(*child, atoms::optgroup)) {
      for (std::optional<ElementView> option = child->firstElementChild(); option;
           option = option->nextSiblingElement()) {
        if (isHtml(*option, atoms::option)) visit(*option);
      }
    }
  }
}

// A select shows one option at a time (a drop-down box) when it has no multiple attribute and a
// display size of at most 1: its size attribute read as a non-negative integer, 1 when that
// fails. A size of 0 counts as 1, as browsers draw it.
bool showsOneOption(const ElementView& select) {
  if (hasAttribute(select, atoms::multiple)) return false;
  const std::string_view* size = select.element().attribute(atoms::size);
  if (!size) return true;
  std::string_view text = *size;
  while (!text.empty() && isAsciiWhitespace(text.front())) text.remove_prefix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  std::size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  if (digits == 0) return true;
  std::string_view number = text.substr(0, digits);
  while (number.size() > 1 && number.front() == '0') number.remove_prefix(1);
  return number == "0" || number == "1";
}

// An option's selectedness once its select has been parsed. Without multiple, the last option
// with a selected attribute wins, and a select showing one option with none selected shows its
// first option that is not disabled.
bool isSelected(const ElementView& option) {
  std::optional<ElementView> select = owningSelect(option);
  if (!select || hasAttribute(*select, atoms::multiple)) {
    return hasAttribute(option, atoms::selected);
  }
  std::optional<ElementView> lastSelected;
  std::optional<ElementView> firstEnabled;
  forEachOption(*select, [&](const ElementView& candidate) {
    if (hasAttribute(candidate, atoms::selected)) lastSelected = candidate;
    if (!firstEnabled && !isDisabledOption(candidate)) firstEnabled = candidate;
  });
  if (lastSelected) return *lastSelected == option;
  return showsOneOption(*select) && firstEnabled && *firstEnabled == option;
}

bool isSubmitButton(const ElementView& element) {
  if (isHtml(element, atoms::input)) {
    std::string_view type = inputType(element);
    return type == "submit" || type == "image";
  }
  if (!isHtml(element, atoms::button)) return false;
  const std::string_view* type = element.element().attribute(atoms::type);
  return !type ||
         !(equalsIgnoringAsciiCase(*type, "reset") || equalsIgnoringAsciiCase(*type, "button"));
}

// The form a control belongs to: the form its form attribute names by id, else its nearest
// form ancestor.
std::optional<ElementView> formOwner(const ElementView& control) {
  const Document& document = control.document();
  if (const std::string_view* formId = control.element().attribute(atoms::form)) {
    for (NodeId id : document.elements()) {
      std::optional<ElementView> candidate = elementView(document, id);
      const std::string_view* candidateId = candidate->element().attribute(atoms::id);
      if (candidateId && *candidateId == *formId) {
        if (isHtml(*candidate, atoms::form)) return candidate;
        return std::nullopt;
      }
    }
    return std::nullopt;
  }
  for (std::optional<ElementView> ancestor = control.parentElement(); ancestor;
       ancestor = ancestor->parentElement()) {
    if (isHtml(*ancestor, atoms::form)) return ancestor;
  }
  return std::nullopt;
}

// The next node after `id` in tree order, or kNoNode.
NodeId nextInTreeOrder(const Document& document, NodeId id) {
  const Node& node = document.node(id);
  if (node.firstChild() != kNoNode) return node.firstChild();
  for (NodeId at = id; at != kNoNode; at = document.node(at).parent) {
    if (document.node(at).nextSibling != kNoNode) return document.node(at).nextSibling;
  }
  return kNoNode;
}

// A form's default button: its first submit button in tree order.
bool isDefaultButton(const ElementView& button) {
  std::optional<ElementView> form = formOwner(button);
  if (!form) return false;
  const Document& document = button.document();
  for (NodeId id = nextInTreeOrder(document, kDocumentNode); id != kNoNode;
       id = nextInTreeOrder(document, id)) {
    std::optional<ElementView> candidate = elementView(document, id);
    if (!candidate || !isSubmitButton(*candidate)) continue;
    std::optional<ElementView> owner = formOwner(*candidate);
    if (owner && *owner == *form) return *candidate == button;
  }
  return false;
}

// The input types the required and readonly attributes apply to.
constexpr std::array<std::string_view, 14> kRequirableTypes = {
    "text", "search",         "url",    "tel",      "email", "password", "date", "month", "week",
    "time", "datetime-local", "number", "checkbox", "radio"};
constexpr std::array<std::string_view, 12> kReadOnlyCapableTypes = {
    "text", "search", "url",  "tel",  "email",          "password",
    "date", "month",  "week", "time", "datetime-local", "number"};

// Elements :required and :optional apply to.
bool isRequirable(const ElementView& element) {
  if (isHtml(element, atoms::select) || isHtml(element, atoms::textarea)) return true;
  if (!isHtml(element, atoms::input)) return false;
  std::string_view type = inputType(element);
  return isOneOf(type, kRequirableTypes) || type == "file";
}

// An editing host or editable element: the nearest contenteditable attribute with a state says
// so ("", "true" or "plaintext-only" editable, "false" not); an invalid value inherits.
bool isEditable(const ElementView& element) {
  for (std::optional<ElementView> at = element; at; at = at->parentElement()) {
    if (!at->hasNamespace(ns::html)) continue;
    const std::string_view* value = at->element().attribute(atoms::contenteditable);
    if (!value) continue;
    if (value->empty() || equalsIgnoringAsciiCase(*value, "true") ||
        equalsIgnoringAsciiCase(*value, "plaintext-only")) {
      return true;
    }
    if (equalsIgnoringAsciiCase(*value, "false")) return false;
  }
  return false;
}

// An input or textarea is read-write by its own attributes and type alone, inside an editing
// host too; every other element by being editable.
bool isReadWrite(const ElementView& element) {
  if (isHtml(element, atoms::input)) {
    return isOneOf(inputType(element), kReadOnlyCapableTypes) &&
           !hasAttribute(element, atoms::readonly) && !isActuallyDisabled(element);
  }
  if (isHtml(element, atoms::textarea)) {
    return !hasAttribute(element, atoms::readonly) && !isActuallyDisabled(element);
  }
  return isEditable(element);
}

// The input types that show a placeholder.
constexpr std::array<std::string_view, 7> kPlaceholderTypes = {"text",  "search",   "tel",   "url",
                                                               "email", "password", "number"};

bool isAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}

// A valid floating-point number of the HTML standard, -?(d+|d*.d+)([eE][+-]?d+)?, whose value
// is finite.
bool isValidFloatingPointNumber(std::string_view text) {
  std::size_t at = 0;
  auto digits = [&] {
    std::size_t start = at;
    while (at < text.size() && isAsciiDigit(text[at])) ++at;
    return at - start;
  };
  if (at < text.size() && text[at] == '-') ++at;
  std::size_t whole = digits();
  if (at < text.size() && text[at] == '.') {
    ++at;
    if (digits() == 0) return false;
  } else if (whole == 0) {
    return false;
  }
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    if (digits() == 0) return false;
  }
  if (at != text.size()) return false;
  double value = 0;
  std::from_chars_result read = std::from_chars(text.data(), text.data() + text.size(), value);
  return read.ec == std::errc() && std::isfinite(value);
}

bool consistsOf(std::string_view text, bool (*allowed)(char)) {
  for (char c : text) {
    if (!allowed(c)) return false;
  }
  return true;
}

// Whether an input's value, its value attribute as the type's value sanitization leaves it, is
// empty: text-like types strip line breaks, url and email also trim white space, and a number
// that does not read as one becomes empty.
bool hasEmptyValue(const ElementView& input, std::string_view type) {
  const std::string_view* value = input.element().attribute(atoms::value);
  if (!value) return true;
  if (type == "number") return !isValidFloatingPointNumber(*value);
  if (type == "url" || type == "email") return consistsOf(*value, isAsciiWhitespace);
  return consistsOf(*value, [](char c) { return c == '\n' || c == '\r'; });
}

bool hasOnlyEmptyText(const ElementView& element) {
  const Document& document = element.document();
  for (NodeId child = document.node(element.id()).firstChild(); child != kNoNode;
       child = document.node(child).nextSibling) {
    const TextData* text = document.node(child).asText();
    if (text && !text->text.empty()) return false;
  }
  return true;
}

// An input or textarea with a placeholder attribute, even an empty one, and an empty value.
bool showsPlaceholder(const ElementView& element) {
  if (!hasAttribute(element, atoms::placeholder)) return false;
  if (isHtml(element, atoms::textarea)) return hasOnlyEmptyText(element);
  if (!isHtml(element, atoms::input)) return false;
  std::string_view type = inputType(element);
  return isOneOf(type, kPlaceholderTypes) && hasEmptyValue(element, type);
}

}  // namespace

bool matchesFormState(const ElementView& element, PseudoClass pseudoClass) {
  switch (pseudoClass) {
    case PseudoClass::Enabled:
      return canBeDisabled(element) && !isActuallyDisabled(element);
    case PseudoClass::Disabled:
      return canBeDisabled(element) && isActuallyDisabled(element);
    case PseudoClass::Checked:
      if (isCheckable(element)) return hasAttribute(element, atoms::checked);
      return isHtml(element, atoms::option) && isSelected(element);
    case PseudoClass::Default:
      if (isCheckable(element)) return hasAttribute(element, atoms::checked);
      if (isHtml(element, atoms::option)) return hasAttribute(element, atoms::selected);
      return isSubmitButton(element) && isDefaultButton(element);
    case PseudoClass::Required:
      return isRequirable(element) && hasAttribute(element, atoms::required);
    case PseudoClass::Optional:
      return isRequirable(element) && !hasAttribute(element, atoms::required);
    case PseudoClass::ReadWrite:
      return element.hasNamespace(ns::html) && isReadWrite(element);
    case PseudoClass::ReadOnly:
      return element.hasNamespace(ns::html) && !isReadWrite(element);
    case PseudoClass::PlaceholderShown:
      return showsPlaceholder(element);
    default:
      return false;
  }
}

}  // namespace parvane
