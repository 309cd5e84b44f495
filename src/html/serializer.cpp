#include "html/serializer.h"

#include <algorithm>
#include <cassert>
#include <vector>

#include "html/escape.h"

namespace parvane {
namespace {

bool isRawTextParent(Atom name) {
  return name == atoms::style || name == atoms::script || name == atoms::xmp ||
         name == atoms::iframe || name == atoms::noembed || name == atoms::noframes ||
         name == atoms::plaintext || name == atoms::noscript;
}

bool isVoidElement(Atom name) {
  static constexpr Atom kVoid[] = {
      atoms::area,  atoms::base,  atoms::basefont, atoms::bgsound, atoms::br,    atoms::col,
      atoms::embed, atoms::frame, atoms::hr,       atoms::img,     atoms::input, atoms::keygen,
      atoms::link,  atoms::meta,  atoms::param,    atoms::source,  atoms::track, atoms::wbr};
  return std::find(std::begin(kVoid), std::end(kVoid), name) != std::end(kVoid);
}

std::string_view attributePrefix(const QualifiedName& name) {
  if (name.ns == ns::none) return {};
  if (name.ns == ns::xml) return "xml:";
  if (name.ns == ns::xlink) return "xlink:";
  if (name.ns == ns::xmlns) return name.local == atoms::xmlns ? std::string_view{} : "xmlns:";
  return "unknown_namespace:";
}

// Writes a doctype so that parsing it again gives the same name, identifiers and document mode.
// The tokenizer ends a quoted identifier at its own quote, so an identifier never holds both
// quote characters: it is quoted with the one it lacks. A doctype the tokenizer found malformed
// forces quirks mode; for the name html, where that is all that makes the mode quirks, it is
// written malformed the same way, with the last identifier left unclosed or the keyword left
// without one.
void writeDoctype(const DoctypeData& doctype, std::string& out) {
  bool keepForcedQuirks = doctype.forceQuirks && doctype.name == "html";
  auto writeIdentifier = [&](const std::string& id, bool last) {
    char quote = id.find('"') == std::string::npos ? '"' : '\'';
    out.append(" ").append(1, quote).append(id);
    if (!(last && keepForcedQuirks)) out.push_back(quote);
  };
  out.append("<!DOCTYPE ").append(doctype.name);
  if (doctype.publicId) {
    out.append(" PUBLIC");
    writeIdentifier(*doctype.publicId, !doctype.systemId);
    if (doctype.systemId) writeIdentifier(*doctype.systemId, true);
  } else if (doctype.systemId) {
    out.append(" SYSTEM");
    writeIdentifier(*doctype.systemId, true);
  } else if (keepForcedQuirks) {
    out.append(" SYSTEM");
  }
  out.push_back('>');
}

// One open element of the walk.
struct OpenElement {
  Atom htmlLocalName;             // null outside the HTML namespace
  bool suppressChildren = false;  // void elements and everything below them write no tags
};

class Walk {
 public:
  Walk(const Document& document, SerializerHooks& hooks, std::string& out)
      : document_(document), hooks_(hooks), out_(out) {
    open_.reserve(64);
    pending_.reserve(64);
    open_.push_back(OpenElement{});
  }

  bool run(NodeId parent) {
    descend(parent, document_.node(parent));
    while (!pending_.empty()) {
      Pending& top = pending_.back();
      if (top.nextChild != kNoNode) {
        NodeId child = top.nextChild;
        top.nextChild = document_.node(child).nextSibling;
        if (!serializeNode(child)) return false;
        continue;
      }
      NodeId finished = top.node;
      pending_.pop_back();
      if (finished != parent && document_.node(finished).asElement()) closeElement(finished);
    }
    return true;
  }

 private:
  struct Pending {
    NodeId node;
    NodeId nextChild;
  };

  bool serializeNode(NodeId id) {
    const Node& node = document_.node(id);
    switch (node.kind()) {
      case NodeKind::Document:
        descend(id, node);
        return true;
      case NodeKind::Doctype:
        writeDoctype(*node.asDoctype(), out_);
        return true;
      case NodeKind::Text:
        writeText(node.asText()->text);
        return true;
      case NodeKind::Comment:
        out_.append("<!--").append(node.asComment()->text).append("-->");
        return true;
      case NodeKind::ProcessingInstruction: {
        const ProcessingInstructionData* pi = node.asProcessingInstruction();
        out_.append("<?").append(pi->target).append(" ").append(pi->data).push_back('>');
        return true;
      }
      case NodeKind::Element:
        return openElement(id, node, *node.asElement());
    }
    return true;
  }

  void descend(NodeId id, const Node& node) { pending_.push_back(Pending{id, node.firstChild()}); }

  void writeText(std::string_view text) {
    assert(!open_.empty() && "no parent OpenElement");
    if (isRawTextParent(open_.back().htmlLocalName)) {
      out_.append(text);
    } else {
      escapeText(out_, text);
    }
  }

  bool openElement(NodeId id, const Node& node, const ElementNodeData& data) {
    const ElementData& element = data.element;
    if (hooks_.leavesOut(element)) return true;
    Atom htmlLocalName = element.name.ns == ns::html ? element.name.local : Atom();
    assert(!open_.empty() && "no parent OpenElement");
    if (open_.back().suppressChildren) {
      open_.push_back(OpenElement{htmlLocalName, true});
    } else {
      out_.push_back('<');
      out_.append(element.name.local.view());
      if (!hooks_.writeAttributes(out_, id, data)) return false;
      out_.push_back('>');
      bool isVoid = htmlLocalName && isVoidElement(htmlLocalName);
      open_.push_back(OpenElement{htmlLocalName, isVoid});
    }
    if (element.name.local == atoms::head) hooks_.afterHeadStartTag(out_);
    descend(id, node);
    return true;
  }

  void closeElement(NodeId id) {
    const ElementNodeData* data = document_.node(id).asElement();
    assert(open_.size() > 1 && "no OpenElement");
    OpenElement info = open_.back();
    open_.pop_back();
    if (!info.suppressChildren) {
      out_.append("</").append(data->element.name.local.view()).push_back('>');
    }
  }

  const Document& document_;
  SerializerHooks& hooks_;
  std::string& out_;
  std::vector<OpenElement> open_;
  std::vector<Pending> pending_;
};

}  // namespace

bool SerializerHooks::leavesOut(const ElementData&) {
  return false;
}

bool SerializerHooks::writeAttributes(std::string& out, NodeId, const ElementNodeData& data) {
  std::span<const ElementAttribute> attributes = data.element.attributes;
  std::size_t classPosition = std::min<std::size_t>(data.classPosition, attributes.size());
  for (const ElementAttribute& attribute : attributes.first(classPosition)) {
    writeAttribute(out, attribute);
  }
  writeClassAttribute(out, data.element);
  for (const ElementAttribute& attribute : attributes.subspan(classPosition)) {
    writeAttribute(out, attribute);
  }
  return true;
}

void SerializerHooks::afterHeadStartTag(std::string&) {}

void writeClassAttribute(std::string& out, const ElementData& element) {
  if (element.classValue.kind == ClassValue::Kind::Absent) return;
  out.append(" class=\"");
  escapeAttribute(out, element.classAttributeValue());
  out.push_back('"');
}

void writeAttributeName(std::string& out, const QualifiedName& name) {
  out.push_back(' ');
  out.append(attributePrefix(name));
  out.append(name.local.view());
  out.push_back('=');
}

void writeAttribute(std::string& out, const ElementAttribute& attribute) {
  writeAttributeName(out, attribute.name);
  out.push_back('"');
  escapeAttribute(out, attribute.value);
  out.push_back('"');
}

bool serializeChildren(const Document& document, NodeId parent, SerializerHooks& hooks,
                       std::string& out) {
  return Walk(document, hooks, out).run(parent);
}

}  // namespace parvane
