#include "match/language.h"

#include "base/ascii_case.h"

namespace parvane {

std::optional<std::string_view> statedLanguage(const ElementView& element) {
  const ElementData& data = element.element();
  for (const ElementAttribute& attribute : data.attributes) {
    if (attribute.name.ns == ns::xml && attribute.name.local == atoms::lang) return attribute.value;
  }
  if (!element.hasNamespace(ns::html) && !element.hasNamespace(ns::svg)) return std::nullopt;
  if (const std::string_view* lang = data.attribute(atoms::lang)) return *lang;
  return std::nullopt;
}

std::optional<std::string_view> documentLanguage(const Document& document) {
  std::optional<std::string_view> language;
  for (NodeId id : document.elements()) {
    const ElementData& element = document.node(id).asElement()->element;
    if (element.name.ns != ns::html || element.name.local != atoms::meta) continue;
    const std::string_view* equiv = element.attribute(atoms::http_equiv);
    const std::string_view* content = element.attribute(atoms::content);
    if (equiv && content && equalsIgnoringAsciiCase(*equiv, "content-language")) {
      language = *content;
    }
  }
  return language;
}

}  // namespace parvane
