#pragma once

#include <string>

#include "html/dom/document.h"
#include "html/output_form.h"

namespace parvane {

// The points of a serialization where its caller decides what is written. The defaults write the
// document as it is.
class SerializerHooks {
 public:
  virtual ~SerializerHooks() = default;

  // Whether the element, with everything below it, stays out of the output.
  virtual bool leavesOut(const ElementData& element);
  // Writes the element's attributes after its name, each behind a space. Returning false stops
  // the walk; the caller keeps its own account of why.
  virtual bool writeAttributes(std::string& out, NodeId id, const ElementNodeData& element);
  // Called right after the start tag of a head element.
  virtual void afterHeadStartTag(std::string& out);
  // Whether the walk calls the two below, for the elements whose children are written.
  virtual bool writesElementContent() const { return false; }
  // Writes the element's first content, right after its start tag.
  virtual void afterStartTag(std::string&, NodeId) {}
  // Writes the element's last content, right before its end tag.
  virtual void beforeEndTag(std::string&, NodeId) {}
};

// ` class="..."`, when the element has a class attribute.
void writeClassAttribute(std::string& out, const ElementData& element);
// ` name="value"` with the name's prefix and the value escaped.
void writeAttribute(std::string& out, const ElementAttribute& attribute);
// ` name=` with the name's prefix, ready for a quoted value.
void writeAttributeName(std::string& out, const QualifiedName& name);

// Writes the children of `parent`, and everything below them, in document order. The walk keeps
// its own stack, so document depth is bounded by memory, not by the call stack. False when a hook
// stopped the walk. What the hooks write is brought into `form` as well, but for what
// afterHeadStartTag writes.
bool serializeChildren(const Document& document, NodeId parent, SerializerHooks& hooks,
                       std::string& out, OutputForm form = {});

}  // namespace parvane
