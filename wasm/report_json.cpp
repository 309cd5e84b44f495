/*
 * Writes an inlining report as one JSON object, appending straight to the output string without
 * building a tree first. The order of the calls is therefore the order of the fields. Lists go
 * through appendArray, which places the brackets and commas while a callback writes each item, and
 * text taken from the report goes through appendString, which quotes and escapes it. Keys are
 * literals that carry their own punctuation, so a new field has to bring its comma with it.
 */
#include "report_json.h"

#include <string_view>

namespace parvane::wasm {
namespace {

void appendString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  for (char c : text) {
    // Where char is signed, a byte of a multi-byte UTF-8 character is negative and would pass for
    // a control character below. As unsigned it is 0x80 or more and is copied unchanged.
    auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (byte < 0x20) {
      out += "\\u00";
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0xF]);
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
}

void appendSource(std::string& out, const RuleSource& source) {
  out += "{\"type\":";
  appendString(out, sourceKindName(source.kind));
  // Other kinds of source get the type alone, so a reader must look at the type before expecting
  // an index or an href.
  if (source.kind == CssSourceKind::StyleElement) {
    out += ",\"index\":" + std::to_string(source.styleIndex);
  } else if (source.kind == CssSourceKind::LinkedStylesheet) {
    out += ",\"href\":";
    appendString(out, source.href);
  }
  out.push_back('}');
}

// The callback must write exactly one JSON value and no comma. The comma goes before every item
// but the first, so an empty list gives [] and nothing trails the last item.
template <class Item, class Append>
void appendArray(std::string& out, const std::vector<Item>& items, Append append) {
  out.push_back('[');
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i != 0) out.push_back(',');
    append(items[i]);
  }
  out.push_back(']');
}

void appendUses(std::string& out, const std::vector<FeatureUse>& uses) {
  appendArray(out, uses, [&](const FeatureUse& use) {
    out += "{\"name\":";
    appendString(out, use.name);
    out += ",\"uses\":" + std::to_string(use.uses) + "}";
  });
}

}  // namespace

void writeReportJson(const InlineReport& report, std::string& out) {
  // Whatever the string held is dropped, so a caller can pass the same one for each report.
  out.clear();
  out += "{\"dropped\":";
  appendArray(out, report.dropped, [&](const DroppedRule& rule) {
    out += "{\"rule\":";
    appendString(out, rule.text);
    out += ",\"reason\":";
    appendString(out, dropReasonName(rule.reason));
    out += ",\"detail\":";
    appendString(out, rule.detail);
    out += ",\"source\":";
    appendSource(out, rule.source);
    out.push_back('}');
  });
  out += ",\"unmatched\":";
  appendArray(out, report.unmatched, [&](const UnmatchedSelector& selector) {
    out += "{\"selector\":";
    appendString(out, selector.selector);
    out += ",\"source\":";
    appendSource(out, selector.source);
    out.push_back('}');
  });
  out += ",\"declarations\":";
  appendArray(out, report.declarations, [&](const DeclarationProblem& problem) {
    out += "{\"kind\":";
    appendString(out, declarationProblemName(problem.kind));
    out += ",\"property\":";
    appendString(out, problem.property);
    out += ",\"value\":";
    appendString(out, problem.value);
    if (problem.kind == DeclarationProblem::Kind::UnknownProperty) {
      out += ",\"suggestion\":";
      appendString(out, problem.suggestion);
    }
    // A problem is located in one of two ways: by the element and its index when it is in a style
    // attribute, otherwise by the selector and source of its rule.
    if (problem.inStyleAttribute) {
      out += ",\"element\":";
      appendString(out, problem.element);
      out += ",\"elementIndex\":" + std::to_string(problem.elementIndex);
    } else {
      out += ",\"selector\":";
      appendString(out, problem.selector);
      out += ",\"source\":";
      appendSource(out, problem.source);
    }
    out.push_back('}');
  });
  out += ",\"properties\":";
  appendUses(out, report.properties);
  out += ",\"atRules\":";
  appendUses(out, report.atRules);
  out += ",\"cascade\":";
  appendArray(out, report.cascade, [&](const UnpreservedCascade& entry) {
    out += "{\"selector\":";
    appendString(out, entry.selector);
    out += ",\"property\":";
    appendString(out, entry.property);
    out += ",\"elements\":";
    // The elements are bare numbers, such as [3,17], so they need no quoting.
    appendArray(out, entry.elements, [&](std::size_t element) { out += std::to_string(element); });
    out.push_back('}');
  });
  out.push_back('}');
}

}  // namespace parvane::wasm
