// The HTML parser and serializer over any input, as a document or as a fragment in any context.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "html/parser.h"
#include "html/serializer.h"
#include "tree_checks.h"

namespace {

using parvane::Atom;

struct Context {
  Atom ns;
  std::string_view name;
};

// Contexts whose tree construction differs: every insertion mode the fragment algorithm resets
// to, the tokenizer states it starts in, and the foreign integration points.
const std::array<Context, 24> kContexts = {{
    {parvane::ns::html, ""},         {parvane::ns::html, "body"},
    {parvane::ns::html, "html"},     {parvane::ns::html, "head"},
    {parvane::ns::html, "table"},    {parvane::ns::html, "tbody"},
    {parvane::ns::html, "tr"},       {parvane::ns::html, "td"},
    {parvane::ns::html, "caption"},  {parvane::ns::html, "colgroup"},
    {parvane::ns::html, "select"},   {parvane::ns::html, "template"},
    {parvane::ns::html, "frameset"}, {parvane::ns::html, "textarea"},
    {parvane::ns::html, "title"},    {parvane::ns::html, "script"},
    {parvane::ns::html, "style"},    {parvane::ns::html, "plaintext"},
    {parvane::ns::html, "noscript"}, {parvane::ns::html, "iframe"},
    {parvane::ns::svg, "svg"},       {parvane::ns::svg, "foreignObject"},
    {parvane::ns::mathml, "math"},   {parvane::ns::mathml, "annotation-xml"},
}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  parvane::fuzzing::FuzzInput input(data, size);
  std::uint8_t choice = input.byte();
  std::string_view html = input.rest();
  parvane::Document document = [&] {
    // The input outlives the document, so views into it are tried as well as copies.
    if (choice == 0) {
      return parvane::parseHtml(html, 16, parvane::ParseMode::WholeDocument,
                                parvane::Document::kNoNodeLimit,
                                parvane::InputLifetime::OutlivesDocument);
    }
    if (choice == 1) return parvane::parseHtml(html, 16, parvane::ParseMode::Fragment);
    if (choice == 2) {
      // A context name of the input's own choosing, such as an unknown or custom element.
      std::string_view name = input.text();
      return parvane::parseHtmlFragment(input.rest(), 16, parvane::ns::html, name);
    }
    const Context& context = kContexts[choice % kContexts.size()];
    return parvane::parseHtmlFragment(html, 16, context.ns, context.name,
                                      parvane::Document::kNoNodeLimit,
                                      parvane::InputLifetime::OutlivesDocument);
  }();
  parvane::fuzzing::checkTreeLinks(document);
  parvane::SerializerHooks hooks;
  std::string out;
  parvane::serializeChildren(document, parvane::kDocumentNode, hooks, out);
  return 0;
}
