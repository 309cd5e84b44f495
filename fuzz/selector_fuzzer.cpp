// The selector parser and matcher: a selector list over a parsed document. The elements a
// selection yields (index, ancestor filter, memoised matcher) must be exactly those that the
// straightforward reference matcher finds, element by element.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "fuzz_input.h"
#include "html/parser.h"
#include "match/element_view.h"
#include "match/selection.h"
#include "selectors/parser.h"
#include "selectors/reference_matcher.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  parvane::fuzzing::FuzzInput input(data, size);
  std::uint8_t mode = input.byte();
  std::string_view selectorText = input.text();
  std::string_view html = input.rest();
  parvane::Document document = parvane::parseHtml(
      html, 16, (mode & 1) ? parvane::ParseMode::Fragment : parvane::ParseMode::WholeDocument);

  // Parsing takes the document's atoms, so the HTML has to be parsed before the selector text.
  auto compiled = parvane::selectors::parseSelectorList(selectorText, document.atoms());
  // The failure test comes first because value() asserts that there is a value.
  if (!compiled || compiled.value().empty()) return 0;

  std::vector<parvane::NodeId> alone;
  for (parvane::NodeId id : document.elements()) {
    std::optional<parvane::ElementView> element = parvane::elementView(document, id);
    if (!element) std::abort();
    // New caches for each element keep one element's answer from depending on those before it,
    // unlike the selection below, whose caches serve the whole walk.
    parvane::selectors::MatchCaches caches;
    parvane::selectors::MatchingContext context{caches};
    if (document.quirksMode()) {
      context.classAndIdCase = parvane::selectors::CaseSensitivity::AsciiCaseInsensitive;
    }
    if (parvane::selectors::reference::matchesAnySelector(compiled.value(), *element, context)) {
      alone.push_back(id);
    }
  }

  // The compiled list is given up as an rvalue here, so the reference loop, which reads it, has to
  // run before.
  parvane::SelectionCaches shared;
  parvane::Selection selection = parvane::select(document, std::move(compiled).value(), shared);
  std::vector<parvane::NodeId> selected;
  while (std::optional<parvane::ElementView> element = selection.next()) {
    selected.push_back(element->id());
  }
  // Vector equality also checks order and repeats: with 3, 5 in `alone`, a selection yielding 5, 3
  // or 3, 3, 5 aborts.
  if (selected != alone) std::abort();
  return 0;
}
