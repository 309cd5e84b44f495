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

}  // namespace

// Style elements, stylesheet links and, for fragments, the html wrapper do not reach the output.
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
  // In a fragment the parser's html root is an empty wrapper; an html element inside svg or math
  // is the fragment's own content and stays.
  return local == atoms::html && element.name.ns == ns::html && options_.fragmentMode;
}

bool StyleEmission::writeAttributes(std::string& out, NodeId id, const ElementNodeData& data) {
  const ElementData& element = data.element;
  std::optional<ElementStyles> styles;
  if (!data.inliningIgnored) styles = styles_.take(id);
  if (!styles) return SerializerHooks::writeAttributes(out, id, data);
  sortBySpecificity(styles->items());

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
    Result<void> merged =
        writeMergedStyleValue(out, attribute.value, styles->items(), options_.minifyCss,
                              declarationBuffers_, options_.keepFallbacks);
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
