#include "inline/custom_properties/custom_properties_scope.h"

#include <algorithm>

#include "base/ascii_case.h"
#include "css/declarations.h"
#include "css/white_space.h"

namespace parvane {
namespace {

constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);
constexpr std::uint32_t kNoBinding = UINT32_MAX;

// The CSS-wide keywords that make a custom property take its parent's value; "initial" gives it
// the guaranteed-invalid value instead.
bool inheritsParentValue(std::string_view value) {
  return equalsIgnoringAsciiCase(value, "inherit") || equalsIgnoringAsciiCase(value, "unset") ||
         equalsIgnoringAsciiCase(value, "revert") || equalsIgnoringAsciiCase(value, "revert-layer");
}

}  // namespace

void CustomPropertyScope::enter(NodeId element, NodeId parent) {
  while (!frames_.empty() && frames_.back().element != parent) {
    popTo(frames_.back().firstBinding);
    frames_.pop_back();
  }
  frames_.push_back(Frame{element, bindingCount_});
}

void CustomPropertyScope::declare(std::string_view name, std::string_view value, Origin origin) {
  std::size_t own = frames_.empty() ? 0 : frames_.back().firstBinding;
  std::size_t found = find(name, bindingCount_);
  if (found != kNotFound && found >= own) {
    Binding& binding = bindings_[found];
    if (origin < binding.origin) return;
    binding.raw = value;
    binding.origin = origin;
    return;
  }
  Binding& binding = push(name);
  binding.raw = value;
  binding.origin = origin;
}

std::optional<std::string_view> CustomPropertyScope::valueOf(std::string_view name) {
  std::size_t found = find(name, bindingCount_);
  if (found == kNotFound) return std::nullopt;
  Binding& binding = bindings_[found];
  if (binding.state == State::Resolving) {
    // A reference back to a declaration still being resolved closes a cycle: every declaration
    // from that one to the innermost is part of it.
    auto start = std::find(resolving_.begin(), resolving_.end(), found);
    for (auto member = start; member != resolving_.end(); ++member) {
      bindings_[*member].inCycle = true;
    }
    return std::nullopt;
  }
  if (binding.state == State::Unresolved) resolve(found);
  if (bindings_[found].state == State::Invalid) return std::nullopt;
  return std::string_view(bindings_[found].value);
}

void CustomPropertyScope::resolve(std::size_t index) {
  Binding& binding = bindings_[index];
  std::string_view raw = binding.raw;
  if (css::isImportant(raw)) raw = css::importantStripped(raw);
  raw = css::trimWhiteSpace(raw);
  if (inheritsParentValue(raw)) {
    std::size_t inherited = find(binding.name, frames_.back().firstBinding);
    binding.state = inherited == kNotFound || bindings_[inherited].state == State::Invalid
                        ? State::Invalid
                        : State::Resolved;
    if (binding.state == State::Resolved) binding.value = bindings_[inherited].value;
    return;
  }
  if (equalsIgnoringAsciiCase(raw, "initial")) {
    binding.state = State::Invalid;
    return;
  }
  binding.state = State::Resolving;
  resolving_.push_back(index);
  // No binding is pushed while values are resolved, so `binding` stays in place; the views that
  // valueOf hands out point into other bindings, since this one answers nothing while resolving.
  binding.value.clear();
  bool substituted = substituteVarReferences(raw, *this, binding.value);
  resolving_.pop_back();
  binding.state = substituted && !binding.inCycle ? State::Resolved : State::Invalid;
}

void CustomPropertyScope::resolveOwn() {
  if (frames_.empty()) return;
  for (std::size_t i = frames_.back().firstBinding; i < bindingCount_; ++i) {
    if (bindings_[i].state == State::Unresolved) resolve(i);
  }
}

std::size_t CustomPropertyScope::find(std::string_view name, std::size_t end) const {
  auto entry = topBindings_.find(name);
  if (entry == topBindings_.end()) return kNotFound;
  std::uint32_t index = entry->second;
  while (index != kNoBinding && index >= end) index = bindings_[index].hidden;
  return index == kNoBinding ? kNotFound : index;
}

CustomPropertyScope::Binding& CustomPropertyScope::push(std::string_view name) {
  if (bindingCount_ == bindings_.size()) bindings_.emplace_back();
  auto index = static_cast<std::uint32_t>(bindingCount_++);
  Binding& binding = bindings_[index];
  binding.name.assign(name);
  binding.state = State::Unresolved;
  binding.inCycle = false;
  // Entries stay once made, so that a name declared element after element is hashed into the
  // table only once; the table's nodes never move.
  binding.top = &topBindings_.try_emplace(binding.name, kNoBinding).first->second;
  binding.hidden = *binding.top;
  *binding.top = index;
  return binding;
}

void CustomPropertyScope::popTo(std::size_t first) {
  while (bindingCount_ > first) {
    const Binding& binding = bindings_[--bindingCount_];
    *binding.top = binding.hidden;
  }
}

}  // namespace parvane
