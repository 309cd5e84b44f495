#include "inline/emit/style_emission.h"

#include <algorithm>
#include <type_traits>

#include "base/ascii_case.h"
#include "html/escape.h"
#include "inline/emit/style_attribute.h"
#include "inline/mail/mail_attributes.h"

namespace parvane {
namespace {

const std::string_view* firstAttributeValue(const ElementData& element, Atom localName) {
  for (const ElementAttribute& attribute : element.attributes) {
    if (attribute.name.local == localName) return &attribute.value;
  }
  return nullptr;
}

// The cascade order of the winning declarations: ascending specificity, then source order, so
// that a later declaration in the attribute is one that won over the earlier ones, as a
// shorthand written after its longhand does. No two entries share a place in source order, so
// the order is total and needs no stable sort. Rules mostly apply in source order, which often
// leaves the items in order already; most elements carry a few declarations, which an insertion
// sort orders fastest.
void sortByCascadeOrder(std::span<StyleItem> items) {
  constexpr std::size_t kInsertionSortLimit = 20;
  auto earlier = [](const StyleItem& a, const StyleItem& b) {
    if (a.specificity != b.specificity) return a.specificity < b.specificity;
    return a.sourceOrder < b.sourceOrder;
  };
  if (std::is_sorted(items.begin(), items.end(), earlier)) return;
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
    const std::string_view* marker = firstAttributeValue(element, atoms::data_parvane);
    return !(marker && (*marker == "keep" || *marker == "embed"));
  }
  if (local == atoms::link) {
    const std::string_view* rel = element.attribute(atoms::rel);
    return rel && *rel == "stylesheet" && !options_.keepLinkTags;
  }
  return false;
}

StyleEmission::StyleEmission(const Document& document, StyleMap styles,
                             const StyleEmissionOptions& options)
    : document_(document),
      styles_(std::move(styles)),
      options_(options),
      texts_(options.minifyCss, options.formattedSources) {
  mergeScratch_.stop = options.stop;
  if (options.resolveCssVariables) variables_.emplace();
}

bool StyleEmission::writeAttributes(std::string& out, NodeId id, const ElementNodeData& data) {
  // What the elements before wrote counts: text is bounded by the input, the styles are not.
  if (out.size() > options_.outputLimit) {
    error_ = InlinerError::outputTooLarge(options_.outputLimit, options_.inputBytes);
    return false;
  }
  constexpr std::size_t kStopCheckInterval = 256;
  if (++elementsWritten_ % kStopCheckInterval == 0 && options_.stop.stop_requested()) {
    error_ = InlinerError::stopped();
    return false;
  }
  const ElementData& element = data.element;
  const bool optedOut = options_.sources && options_.sources->optedOut(id);
  std::optional<std::span<StyleItem>> styles;
  if (!optedOut) styles = styles_.take(id);
  std::span<StyleItem> items = styles.value_or(std::span<StyleItem>());
  sortByCascadeOrder(items);
  // Only fallbacks and var() resolution need the items copied into declarations to write.
  const bool cascadedCopies = options_.fallbacks || variables_;
  std::span<CascadedDeclaration> declarations;
  if (cascadedCopies) {
    declarations_.clear();
    for (const StyleItem& item : items) {
      declarations_.push_back({item.name(), item.value(),
                               options_.fallbacks ? options_.fallbacks->earlierInRule(item)
                                                  : std::span<const css::Declaration>()});
    }
    declarations = declarations_;
  }
  // Only var() resolution and the mail attributes read the element's own style attribute here.
  const std::string_view* styleAttribute =
      variables_ || options_.applyAttributes ? element.attribute(atoms::style) : nullptr;
  bool rewriteOwn = false;
  if (variables_) {
    // Every element enters the scope, so that custom properties inherit through those that
    // receive no declarations; an opted-out element's own attribute still declares them.
    rewriteOwn =
        variables_->enterElement(id, document_.node(id).parent, declarations, styleAttribute) &&
        !optedOut;
  }
  // A rule without declarations matches, but gives nothing to write.
  if ((!styles || items.empty()) && !rewriteOwn) {
    SerializerHooks::writeAttributes(out, id, data);
    if (options_.applyAttributes && styleAttribute && !optedOut) {
      writeMailAttributes(out, element, *styleAttribute);
    }
    return true;
  }
  if (!cascadedCopies) return writeStyledAttributes<StyleItem>(out, data, items, false);
  return writeStyledAttributes<CascadedDeclaration>(out, data, declarations, rewriteOwn);
}

template <class Declaration>
bool StyleEmission::writeStyledAttributes(std::string& out, const ElementNodeData& data,
                                          std::span<const Declaration> declarations,
                                          bool rewriteOwn) {
  const ElementData& element = data.element;
  bool stylesWritten = false;
  std::size_t attributeStart = 0;
  std::size_t valueStart = 0;
  std::size_t position = 0;
  for (const ElementAttribute& attribute : element.attributes) {
    if (position++ == data.classPosition) writeClassAttribute(out, element);
    if (stylesWritten || attribute.name.local != atoms::style) {
      writeAttribute(out, attribute);
      continue;
    }
    stylesWritten = true;
    attributeStart = out.size();
    writeAttributeName(out, attribute.name);
    out.push_back('"');
    valueStart = out.size();
    Result<void> merged;
    if constexpr (std::is_same_v<Declaration, StyleItem>) {
      merged = writeMergedStyleValue(out, attribute.value, declarations, texts_, mergeScratch_,
                                     options_.validateValues, options_.keepImportant);
    } else {
      merged = writeMergedStyleValue(out, attribute.value, declarations, options_.minifyCss,
                                     mergeScratch_, rewriteOwn ? &*variables_ : nullptr,
                                     options_.validateValues, options_.keepImportant);
    }
    if (mergeScratch_.ownCount >= StyleMergeScratch::kStopCheckInterval - 1 &&
        options_.stop.stop_requested()) {
      error_ = InlinerError::stopped();
      return false;
    }
    if (!merged) {
      if (!options_.keepInvalidStyleAttributes) {
        error_ = std::move(merged);
        return false;
      }
      if constexpr (std::is_same_v<Declaration, StyleItem>) {
        writeNewStyleValueBefore(out, attribute.value, declarations, texts_);
      } else {
        writeNewStyleValueBefore(out, attribute.value, declarations, options_.minifyCss);
      }
    }
    out.push_back('"');
  }
  if (data.classPosition >= element.attributes.size()) writeClassAttribute(out, element);
  if (!stylesWritten) {
    attributeStart = out.size();
    out.append(" style=\"");
    valueStart = out.size();
    if constexpr (std::is_same_v<Declaration, StyleItem>) {
      writeNewStyleValue(out, declarations, texts_);
    } else {
      writeNewStyleValue(out, declarations, options_.minifyCss);
    }
    out.push_back('"');
  }
  std::size_t valueEnd = out.size() - 1;
  // Declarations left out by var() resolution can leave nothing to write.
  if (variables_ && valueEnd == valueStart) {
    out.resize(attributeStart);
    valueEnd = valueStart = attributeStart;
  }
  if (options_.applyAttributes) {
    styleValue_.assign(out, valueStart, valueEnd - valueStart);
    writeMailAttributes(out, element, styleValue_);
  }
  return true;
}

namespace {

// Elements whose ::before and ::after are not written as elements: those whose content a
// browser does not render or whose text is not markup, those where a <span> is moved out of
// them when the output is parsed again, and the head and what is in it.
bool takesGeneratedSpans(const Document& document, NodeId id) {
  const ElementData& element = document.node(id).asElement()->element;
  if (element.name.ns != ns::html) return false;
  static constexpr Atom kExcluded[] = {
      atoms::style,    atoms::script,   atoms::title,    atoms::textarea, atoms::xmp,
      atoms::iframe,   atoms::noembed,  atoms::noframes, atoms::noscript, atoms::plaintext,
      atoms::table,    atoms::tbody,    atoms::thead,    atoms::tfoot,    atoms::tr,
      atoms::colgroup, atoms::select,   atoms::option,   atoms::optgroup, atoms::html,
      atoms::frameset, atoms::template_};
  for (NodeId node = id; node != kNoNode; node = document.node(node).parent) {
    const ElementNodeData* data = document.node(node).asElement();
    if (!data) break;
    if (data->element.name.local == atoms::head) return false;
  }
  return std::find(std::begin(kExcluded), std::end(kExcluded), Atom(element.name.local)) ==
         std::end(kExcluded);
}

}  // namespace

void StyleEmission::afterStartTag(std::string& out, NodeId id) {
  writePseudoElement(out, id, css::GeneratedPseudo::Before);
}

void StyleEmission::beforeEndTag(std::string& out, NodeId id) {
  writePseudoElement(out, id, css::GeneratedPseudo::After);
}

void StyleEmission::writePseudoElement(std::string& out, NodeId id, css::GeneratedPseudo pseudo) {
  std::optional<std::span<StyleItem>> styles = options_.pseudoElements->of(pseudo).take(id);
  if (!styles || !takesGeneratedSpans(document_, id)) return;
  sortByCascadeOrder(*styles);
  const StyleItem* content = nullptr;
  declarations_.clear();
  for (const StyleItem& item : *styles) {
    if (equalsIgnoringAsciiCase(item.name(), "content")) {
      content = &item;
    } else {
      declarations_.push_back({item.name(), item.value(), {}});
    }
  }
  if (!content) return;
  css::PseudoContent generated = css::readPseudoContent(content->value());
  if (generated.kind != css::PseudoContent::Kind::Text) return;
  out.append("<span");
  if (!declarations_.empty()) {
    std::size_t attributeStart = out.size();
    out.append(" style=\"");
    writeNewStyleValue(out, declarations_, options_.minifyCss);
    out.push_back('"');
    if (!options_.form.isPlainHtml()) {
      std::vector<std::string> prefixes;
      reformAttributes(out, attributeStart, options_.form, prefixes);
    }
  }
  out.push_back('>');
  std::size_t textStart = out.size();
  escapeText(out, generated.text);
  if (!options_.form.isPlainHtml()) reformText(out, textStart, options_.form);
  out.append("</span>");
}

void StyleEmission::afterHeadStartTag(std::string& out) {
  if (!options_.keptAtRules || options_.keptAtRules->empty()) return;
  out.append("<style>");
  std::size_t start = out.size();
  escapeStyleText(out, *options_.keptAtRules);
  if (!options_.form.isPlainHtml()) reformRawText(out, start, atoms::style, options_.form);
  out.append("</style>");
}

Result<void> serializeWithStyles(const Document& document, StyleMap styles,
                                 const StyleEmissionOptions& options, std::string& out) {
  StyleEmission emission(document, std::move(styles), options);
  if (!serializeChildren(document, kDocumentNode, emission, out, options.form)) {
    return emission.takeError();
  }
  if (out.size() > options.outputLimit) {
    return InlinerError::outputTooLarge(options.outputLimit, options.inputBytes);
  }
  return {};
}

}  // namespace parvane
