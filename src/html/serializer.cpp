#include "html/serializer.h"

#include <algorithm>
#include <cassert>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "html/escape.h"

namespace parvane {
namespace {

// Text directly inside these elements is written unescaped, because a parser decodes no character
// references there: an ampersand escaped inside a script would come back as the five characters of
// its reference. The name must come from the HTML namespace; a null name matches nothing here.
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
  // The attribute xmlns itself takes no prefix, or it would come out as xmlns:xmlns; a declaration
  // such as xmlns:xlink, whose local name is xlink, does take it.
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
  // `last` says that no other identifier follows, since just the final one may lose its closing
  // quote. With forced quirks kept, public identifier a and system identifier b come out as PUBLIC
  // "a" "b and then the closing bracket.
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
  Atom ns = ns::none;
};

// Whether the element declares the namespace of its name by an xmlns attribute.
bool declaresOwnNamespace(const ElementData& element) {
  for (const ElementAttribute& attribute : element.attributes) {
    if (attribute.name.local == atoms::xmlns &&
        (attribute.name.ns == ns::none || attribute.name.ns == ns::xmlns)) {
      return true;
    }
  }
  return false;
}

// The prefix an xmlns:prefix attribute declares, if it is one: in foreign content the parser
// puts it in the xmlns namespace, on an HTML element it is a plain attribute of that name.
std::optional<std::string_view> declaredPrefix(const ElementAttribute& attribute) {
  std::string_view local = attribute.name.local.view();
  if (attribute.name.ns == ns::xmlns && attribute.name.local != atoms::xmlns) return local;
  if (attribute.name.ns == ns::none && local.starts_with("xmlns:")) return local.substr(6);
  return std::nullopt;
}

// The namespace a prefix that HTML leaves undeclared is given in XML: Microsoft Office's own
// for the prefixes of its markup, else one made of the prefix.
std::string prefixNamespace(std::string_view prefix) {
  if (prefix == "xlink") return std::string(Atom(ns::xlink).view());
  if (prefix == "o") return "urn:schemas-microsoft-com:office:office";
  if (prefix == "v") return "urn:schemas-microsoft-com:vml";
  if (prefix == "w") return "urn:schemas-microsoft-com:office:word";
  if (prefix == "x") return "urn:schemas-microsoft-com:office:excel";
  return "urn:x-prefix:" + std::string(prefix);
}

class Walk {
 public:
  Walk(const Document& document, SerializerHooks& hooks, std::string& out, OutputForm form)
      : document_(document),
        hooks_(hooks),
        out_(out),
        form_(form),
        writesElementContent_(hooks.writesElementContent()) {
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
        std::size_t depth = pending_.size();
        if (!serializeNode(child)) return false;
        if (pending_.size() == depth && document_.releasesNodes()) finishUnvisited(child);
        continue;
      }
      NodeId finished = top.node;
      pending_.pop_back();
      if (finished == parent) continue;
      if (document_.node(finished).asElement()) closeElement(finished);
      document_.finishedWith(finished);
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
      case NodeKind::Comment: {
        out_.append("<!--");
        std::size_t start = out_.size();
        out_.append(node.asComment()->text);
        if (!form_.isPlainHtml()) reformComment(out_, start, form_);
        out_.append("-->");
        return true;
      }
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

  // A node without children gets an entry too: run finds kNoNode in it on the next round, pops it
  // and writes the end tag that is due.
  void descend(NodeId id, const Node& node) { pending_.push_back(Pending{id, node.firstChild()}); }

  // Tells the document that the walk is done with a node it wrote without descending into it (a
  // leaf, or an element left out with everything below it), children first, each once its links
  // are read.
  void finishUnvisited(NodeId id) {
    NodeId current = id;
    for (;;) {
      while (NodeId child = document_.node(current).firstChild()) current = child;
      NodeId next = kNoNode;
      for (;;) {
        const Node& node = document_.node(current);
        next = node.nextSibling;
        NodeId up = node.parent;
        document_.finishedWith(current);
        if (current == id) return;
        if (next != kNoNode) break;
        current = up;
      }
      current = next;
    }
  }

  void writeText(std::string_view text) {
    assert(!open_.empty() && "no parent OpenElement");
    std::size_t start = out_.size();
    Atom parent = open_.back().htmlLocalName;
    if (isRawTextParent(parent)) {
      out_.append(text);
      if (!form_.isPlainHtml()) reformRawText(out_, start, parent, form_);
    } else {
      escapeText(out_, text);
      if (!form_.isPlainHtml()) reformText(out_, start, form_);
    }
  }

  bool openElement(NodeId id, const Node& node, const ElementNodeData& data) {
    const ElementData& element = data.element;
    if (hooks_.leavesOut(element)) return true;
    Atom htmlLocalName = element.name.ns == ns::html ? element.name.local : Atom();
    assert(!open_.empty() && "no parent OpenElement");
    if (open_.back().suppressChildren) {
      open_.push_back(OpenElement{htmlLocalName, true, element.name.ns});
    } else {
      out_.push_back('<');
      out_.append(element.name.local.view());
      std::size_t attributesStart = out_.size();
      if (!hooks_.writeAttributes(out_, id, data)) return false;
      if (!form_.isPlainHtml()) {
        usedPrefixes_.clear();
        reformAttributes(out_, attributesStart, form_, usedPrefixes_);
      }
      if (form_.xml) writeNamespaceDeclarations(element);
      bool isVoid = htmlLocalName && isVoidElement(htmlLocalName);
      out_.append(form_.xml && isVoid ? " />" : ">");
      open_.push_back(OpenElement{htmlLocalName, isVoid, element.name.ns});
      if (writesElementContent_ && !isVoid) hooks_.afterStartTag(out_, id);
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
    while (!declaredPrefixes_.empty() && declaredPrefixes_.back().second >= open_.size()) {
      declaredPrefixes_.pop_back();
    }
    if (!info.suppressChildren) {
      if (writesElementContent_) hooks_.beforeEndTag(out_, id);
      out_.append("</").append(data->element.name.local.view()).push_back('>');
    }
  }

  // An element whose namespace is not its parent's declares it, and the prefixes its names use
  // that no open element declares are declared on it, unless it declares them itself.
  void writeNamespaceDeclarations(const ElementData& element) {
    if (element.name.ns != open_.back().ns && !declaresOwnNamespace(element)) {
      out_.append(" xmlns=\"").append(Atom(element.name.ns).view()).push_back('"');
    }
    const std::size_t depth = open_.size();
    for (const ElementAttribute& attribute : element.attributes) {
      if (std::optional<std::string_view> prefix = declaredPrefix(attribute)) {
        declaredPrefixes_.emplace_back(std::string(*prefix), depth);
      }
    }
    std::string_view local = element.name.local.view();
    if (std::size_t colon = local.find(':'); colon != std::string_view::npos && colon > 0) {
      usedPrefixes_.emplace_back(local.substr(0, colon));
    }
    for (const std::string& prefix : usedPrefixes_) {
      if (prefix == "xml" || prefix == "xmlns") continue;
      bool declared = std::any_of(declaredPrefixes_.begin(), declaredPrefixes_.end(),
                                  [&](const auto& entry) { return entry.first == prefix; });
      if (declared) continue;
      out_.append(" xmlns:").append(prefix).append("=\"").append(prefixNamespace(prefix));
      out_.push_back('"');
      declaredPrefixes_.emplace_back(prefix, depth);
    }
  }

  const Document& document_;
  SerializerHooks& hooks_;
  std::string& out_;
  OutputForm form_;
  bool writesElementContent_;
  // For the XML form: the prefixes the open elements declare, with the depth of each declaring
  // element, and those the current element's names use.
  std::vector<std::pair<std::string, std::size_t>> declaredPrefixes_;
  std::vector<std::string> usedPrefixes_;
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
  // Absent is the one kind that is skipped, so a class attribute that is present with an empty
  // value is still written.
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

// The equals sign and quotes are written for an empty value too, so a bare disabled comes out as
// disabled="".
void writeAttribute(std::string& out, const ElementAttribute& attribute) {
  writeAttributeName(out, attribute.name);
  out.push_back('"');
  escapeAttribute(out, attribute.value);
  out.push_back('"');
}

bool serializeChildren(const Document& document, NodeId parent, SerializerHooks& hooks,
                       std::string& out, OutputForm form) {
  return Walk(document, hooks, out, form).run(parent);
}

}  // namespace parvane
