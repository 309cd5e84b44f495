#include "html/serializer.h"

#include <algorithm>
#include <cassert>

#include "html/escape.h"
#include "html/style_attribute.h"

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

const std::string* firstAttributeValue(const ElementData& element, Atom localName) {
  for (const ElementAttribute& attribute : element.attributes) {
    if (attribute.name.local == localName) return &attribute.value;
  }
  return nullptr;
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

// Ascending specificity, equal ones in the order the cascade first met their names. Most elements
// carry a few declarations: an insertion sort keeps those in order without the scratch buffer a
// stable sort allocates on every call.
void sortBySpecificity(std::vector<ElementStyles::Item>& items) {
  constexpr std::size_t kInsertionSortLimit = 20;
  auto lessSpecific = [](const ElementStyles::Item& a, const ElementStyles::Item& b) {
    return a.entry.specificity < b.entry.specificity;
  };
  if (items.size() > kInsertionSortLimit) {
    std::stable_sort(items.begin(), items.end(), lessSpecific);
    return;
  }
  for (auto next = items.begin(); next != items.end(); ++next) {
    auto place = std::upper_bound(items.begin(), next, *next, lessSpecific);
    std::rotate(place, next, next + 1);
  }
}

// style elements, stylesheet links and, for fragments, the html wrapper do not reach the output.
bool isLeftOut(const ElementData& element, const SerializerOptions& options) {
  Atom local = element.name.local;
  if (local == atoms::style) {
    if (options.keepStyleTags) return false;
    const std::string* marker = firstAttributeValue(element, atoms::data_parvane);
    return !(marker && *marker == "keep");
  }
  if (local == atoms::link) {
    const std::string* rel = element.attribute(atoms::rel);
    return rel && *rel == "stylesheet" && !options.keepLinkTags;
  }
  // In a fragment the parser's html root is an empty wrapper; an html element inside svg or math
  // is the fragment's own content and stays.
  return local == atoms::html && element.name.ns == ns::html && options.fragmentMode;
}

class Walk {
 public:
  Walk(const Document& document, const SerializerOptions& options, HtmlSerializer& state)
      : document_(document), options_(options), state_(state), out_(state.writer) {}

  Result<void> run(NodeId root) {
    if (Result<void> opened = serializeNode(root); !opened) return opened;
    while (!pending_.empty()) {
      Pending& top = pending_.back();
      if (top.nextChild != kNoNode) {
        NodeId child = top.nextChild;
        top.nextChild = document_.node(child).nextSibling;
        if (Result<void> opened = serializeNode(child); !opened) return opened;
        continue;
      }
      NodeId finished = top.node;
      pending_.pop_back();
      if (document_.node(finished).asElement()) closeElement(finished);
    }
    return {};
  }

 private:
  struct Pending {
    NodeId node;
    NodeId nextChild;
  };

  Result<void> serializeNode(NodeId id) {
    const Node& node = document_.node(id);
    struct Visitor {
      Walk& walk;
      NodeId id;
      const Node& node;
      Result<void> operator()(const DocumentData&) {
        walk.descend(id, node);
        return {};
      }
      Result<void> operator()(const DoctypeData& doctype) {
        writeDoctype(doctype, walk.out_);
        return {};
      }
      Result<void> operator()(const TextData& text) {
        walk.writeText(text.text);
        return {};
      }
      Result<void> operator()(const CommentData& comment) {
        walk.out_.append("<!--").append(comment.text).append("-->");
        return {};
      }
      Result<void> operator()(const ProcessingInstructionData& pi) {
        walk.out_.append("<?").append(pi.target).append(" ").append(pi.data).push_back('>');
        return {};
      }
      Result<void> operator()(const ElementNodeData& element) {
        return walk.openElement(id, node, element);
      }
    };
    return std::visit(Visitor{*this, id, node}, node.data);
  }

  void descend(NodeId id, const Node& node) { pending_.push_back(Pending{id, node.firstChild}); }

  void writeText(std::string_view text) {
    assert(!state_.elementStack.empty() && "no parent ElemInfo");
    if (isRawTextParent(state_.elementStack.back().htmlLocalName)) {
      out_.append(text);
    } else {
      escapeText(out_, text);
    }
  }

  Result<void> openElement(NodeId id, const Node& node, const ElementNodeData& data) {
    const ElementData& element = data.element;
    if (isLeftOut(element, options_)) return {};
    Atom htmlLocalName = element.name.ns == ns::html ? element.name.local : Atom();
    assert(!state_.elementStack.empty() && "no parent ElemInfo");
    if (state_.elementStack.back().suppressChildren) {
      state_.elementStack.push_back(ElemInfo{htmlLocalName, true});
    } else {
      if (Result<void> tag = writeStartTag(id, data, htmlLocalName); !tag) return tag;
    }
    if (element.name.local == atoms::head) writeKeptAtRules();
    descend(id, node);
    return {};
  }

  Result<void> writeStartTag(NodeId id, const ElementNodeData& data, Atom htmlLocalName) {
    const ElementData& element = data.element;
    std::optional<ElementStyles> styles;
    if (!data.inliningIgnored) styles = state_.styles.take(id);
    if (styles) sortBySpecificity(styles->items());

    out_.push_back('<');
    out_.append(element.name.local.view());
    if (element.classValue.kind != ClassValue::Kind::Absent) {
      out_.append(" class=\"");
      escapeAttribute(out_, element.classValue.value);
      out_.push_back('"');
    }
    bool stylesWritten = false;
    for (const ElementAttribute& attribute : element.attributes) {
      out_.push_back(' ');
      out_.append(attributePrefix(attribute.name));
      out_.append(attribute.name.local.view());
      out_.append("=\"");
      if (styles && !stylesWritten && attribute.name.local == atoms::style) {
        stylesWritten = true;
        Result<void> merged = writeMergedStyleValue(out_, attribute.value, styles->items(),
                                                    options_.minifyCss, state_.declarationBuffers);
        if (!merged) return merged;
      } else {
        escapeAttribute(out_, attribute.value);
      }
      out_.push_back('"');
    }
    if (styles && !stylesWritten) {
      out_.append(" style=\"");
      writeNewStyleValue(out_, styles->items(), options_.minifyCss);
      out_.push_back('"');
    }
    out_.push_back('>');
    bool isVoid = htmlLocalName && isVoidElement(htmlLocalName);
    state_.elementStack.push_back(ElemInfo{htmlLocalName, isVoid});
    return {};
  }

  void writeKeptAtRules() {
    if (!options_.keptAtRules || options_.keptAtRules->empty()) return;
    out_.append("<style>");
    escapeStyleText(out_, *options_.keptAtRules);
    out_.append("</style>");
  }

  void closeElement(NodeId id) {
    const ElementNodeData* data = document_.node(id).asElement();
    assert(state_.elementStack.size() > 1 && "no ElemInfo");
    ElemInfo info = state_.elementStack.back();
    state_.elementStack.pop_back();
    if (!info.suppressChildren) {
      out_.append("</").append(data->element.name.local.view()).push_back('>');
    }
  }

  const Document& document_;
  const SerializerOptions& options_;
  HtmlSerializer& state_;
  std::string& out_;
  std::vector<Pending> pending_;
};

}  // namespace

Result<void> serialize(const Document& document, NodeId root, const SerializerOptions& options,
                       HtmlSerializer& state) {
  return Walk(document, options, state).run(root);
}

}  // namespace parvane
