#include "inline/style_emission.h"

#include <algorithm>

#include "html/escape.h"
#include "inline/style_attribute.h"

namespace parvane {
namespace {

const std::string* firstAttributeValue(const ElementData& element, Atom localName) {
  for (const ElementAttribute& attribute : element.attributes) {
    if (attribute.name.local == localName) return &attribute.value;
  }
  return nullptr;
}

// The cascade order of the winning declarations: ascending specificity, then source order, so
// that a later declaration in the attribute is one that won over the earlier ones, as a
// shorthand written after its longhand does. No two entries share a place in source order, so
// the order is total and needs no stable sort; most elements carry a few declarations, which an
// insertion sort orders fastest.
void sortByCascadeOrder(std::vector<ElementStyles::Item>& items) {
  constexpr std::size_t kInsertionSortLimit = 20;
  auto earlier = [](const ElementStyles::Item& a, const ElementStyles::Item& b) {
    if (a.entry.specificity != b.entry.specificity) {
      return a.entry.specificity < b.entry.specificity;
    }
    return a.entry.sourceOrder < b.entry.sourceOrder;
  };
  if (items.size() > kInsertionSortLimit) {
    std::sort(items.begin(), items.end(), earlier);
    return;
  }
  for (auto next = items.begin(); next != items.end(); ++next) {
    auto place = std::upper_bound(items.begin(), next, *next, earlier);
    std::rotate(place, next, next + 1);
  }
}

}  // namespace

// Style elements and stylesheet links do not reach the output unless kept.
bool StyleEmission::leavesOut(const ElementData& element) {
  Atom local = element.name.local;
  if (local == atoms::style) {
    if (options_.keepStyleTags) return false;
    const std::string* marker = firstAttributeValue(element, atoms::data_parvane);
    return !(marker && *marker == "keep");
  }
  if (local == atoms::link) {
    const std::string* rel = element.attribute(atoms::rel);
    return rel && *rel == "stylesheet" && !options_.keepLinkTags;
  }
  return false;
}

bool StyleEmission::writeAttributes(std::string& out, NodeId id, const ElementNodeData& data) {
  const ElementData& element = data.element;
  std::optional<ElementStyles> styles;
  if (!data.inliningIgnored) styles = styles_.take(id);
  if (!styles) return SerializerHooks::writeAttributes(out, id, data);
  sortByCascadeOrder(styles->items());

  writeClassAttribute(out, element);
  bool stylesWritten = false;
  for (const ElementAttribute& attribute : element.attributes) {
    if (stylesWritten || attribute.name.local != atoms::style) {
      writeAttribute(out, attribute);
      continue;
    }
    stylesWritten = true;
    writeAttributeName(out, attribute.name);
    out.push_back('"');
    Result<void> merged = writeMergedStyleValue(out, attribute.value, styles->items(),
                                                options_.minifyCss, mergeScratch_,
                                                options_.keepFallbacks);
    if (!merged) {
      if (!options_.keepInvalidStyleAttributes) {
        error_ = std::move(merged);
        return false;
      }
      writeNewStyleValueBefore(out, attribute.value, styles->items(), options_.minifyCss,
                               options_.keepFallbacks);
    }
    out.push_back('"');
  }
  if (!stylesWritten) {
    out.append(" style=\"");
    writeNewStyleValue(out, styles->items(), options_.minifyCss, options_.keepFallbacks);
    out.push_back('"');
  }
  return true;
}

void StyleEmission::afterHeadStartTag(std::string& out) {
  if (!options_.keptAtRules || options_.keptAtRules->empty()) return;
  out.append("<style>");
  escapeStyleText(out, *options_.keptAtRules);
  out.append("</style>");
}

Result<void> serializeWithStyles(const Document& document, StyleMap styles,
                                 const StyleEmissionOptions& options, std::string& out) {
  StyleEmission emission(std::move(styles), options);
  if (!serializeChildren(document, kDocumentNode, emission, out)) return emission.takeError();
  return {};
}

}  // namespace parvane
