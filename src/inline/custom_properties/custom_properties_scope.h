#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/text_hash.h"
#include "html/dom/node.h"
#include "inline/custom_properties/custom_properties_references.h"

namespace parvane {

// The custom properties of the element being written and of its ancestors, kept while a document
// is written in document order. Custom properties inherit: an element's value of "--x" is its own
// winning declaration of it, else its parent's value. Each element's own declarations sit on one
// stack above its ancestors', and the stack's slots and strings are reused from element to
// element, so that a walk allocates only while it meets more or longer values than before.
class CustomPropertyScope final : public CustomPropertyLookup {
 public:
  // Where a declaration comes from, in the order the cascade ranks them: the element's own
  // style attribute wins over the stylesheet, and important declarations over both.
  enum class Origin : std::uint8_t {
    Stylesheet,
    Attribute,
    ImportantStylesheet,
    ImportantAttribute
  };

  // Makes `element`, a child of `parent`, the current element, without declarations of its own
  // yet. The elements left since are dropped: in document order, the parent is the nearest
  // element still in scope that can be the new one's ancestor.
  void enter(NodeId element, NodeId parent);
  // Declares one of the current element's custom properties; the value is the raw declaration
  // value, "!important" included. Of two declarations of one name, the higher origin wins, and
  // the later one between equals. The texts must outlive the element's time in scope.
  void declare(std::string_view name, std::string_view value, Origin origin);

  // Resolves the var() references of the current element's own declarations, once all are
  // declared and before any element below it enters: its descendants read them as resolved.
  void resolveOwn();

  // The current element's value of `name`.
  std::optional<std::string_view> valueOf(std::string_view name) override;

 private:
  enum class State : std::uint8_t { Unresolved, Resolving, Resolved, Invalid };

  // For every name declared so far, the binding of it nearest the top of the stack, or kNoBinding.
  using TopBindings =
      std::unordered_map<std::string, std::uint32_t, TransparentTextHash, std::equal_to<>>;

  struct Binding {
    std::string name;
    std::string_view raw;
    Origin origin = Origin::Stylesheet;
    State state = State::Unresolved;
    bool inCycle = false;
    std::string value;
    // The name's entry in topBindings_, and the binding of the same name this one hides.
    std::uint32_t* top = nullptr;
    std::uint32_t hidden = 0;
  };

  struct Frame {
    NodeId element;
    std::size_t firstBinding;
  };

  // The binding of `name` nearest the top of the stack at or below `end`, or npos.
  std::size_t find(std::string_view name, std::size_t end) const;
  // Resolves the var() references of one of the current element's own declarations.
  void resolve(std::size_t index);
  Binding& push(std::string_view name);
  // Drops the bindings from `first` on, uncovering the ones they hid.
  void popTo(std::size_t first);

  std::vector<Frame> frames_;
  std::vector<Binding> bindings_;  // slots past bindingCount_ are kept for reuse
  std::size_t bindingCount_ = 0;
  TopBindings topBindings_;
  // The own declarations being resolved, innermost last, to find the members of a cycle.
  std::vector<std::size_t> resolving_;
};

}  // namespace parvane
