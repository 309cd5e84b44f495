/*
 * Turns HTML text into a Document, either as a whole document or as the content of a context
 * element. Both ways prepare an empty document, move it into a sink and hand that to one shared
 * routine, where the tokenizer reads the preprocessed input and the tree builder works through the
 * sink. A fragment gets a temporary html root before the run, unwrapped after it; finishing the
 * sink yields the document.
 */
#include "html/parser.h"

#include <algorithm>
#include <string>
#include <utility>
#include <variant>

#include "html/tree/document_sink.h"

namespace parvane {

namespace {

Document runParser(DocumentSink& sink, std::string_view input, InputLifetime lifetime,
                   const OpenElement* context) {
  // Declared before the tokenizer so that it outlives it: the view the tokenizer reads may point
  // into this string.
  std::string storage;
  std::string_view raw = withoutByteOrderMark(input);
  std::string_view preprocessed = preprocessInput(raw, storage);
  // The preprocessed copy ends with the parse, so only an input that needed no change is viewed.
  if (lifetime == InputLifetime::OutlivesDocument && preprocessed.data() == raw.data()) {
    sink.viewTextsIn(preprocessed);
  }
  Tokenizer tokenizer(preprocessed);
  TreeBuilder builder(sink, tokenizer);
  if (context != nullptr) {
    // A copy, because the caller's context is const and its node is filled in here, with an
    // element that this function does not append to the tree.
    OpenElement contextElement = *context;
    contextElement.node =
        sink.createElement(QualifiedName{context->ns, context->local, Atom()}, {}, {});
    NodeId root = sink.createElement(QualifiedName{ns::html, atoms::html, Atom()}, {}, {});
    sink.appendChild(sink.documentNode(), root);
    builder.startFragment(contextElement, root);
    builder.run();
    // The fragment's nodes are the Document node's only children: the html root leaves the tree,
    // so nothing stands before the first of them.
    sink.unwrapRoot(root);
  } else {
    builder.run();
  }
  return sink.finish();
}

}  // namespace

Document parseHtml(std::string_view input, std::size_t capacity, ParseMode mode,
                   std::size_t nodeLimit, InputLifetime lifetime, AttributeOrder order,
                   TreeObserver* observer, std::stop_token stop) {
  if (mode == ParseMode::Fragment) {
    return parseHtmlFragment(input, capacity, ns::html, "", nodeLimit, lifetime, order, observer,
                             std::move(stop));
  }
  Document document = Document::withCapacity(capacity, nodeLimit);
  document.setAttributeOrder(order);
  DocumentSink sink(std::move(document), observer, std::move(stop));
  return runParser(sink, input, lifetime, nullptr);
}

Document parseHtmlFragment(std::string_view input, std::size_t capacity, Atom contextNamespace,
                           std::string_view contextLocalName, std::size_t nodeLimit,
                           InputLifetime lifetime, AttributeOrder order, TreeObserver* observer,
                           std::stop_token stop) {
  Document document = Document::withCapacity(capacity, nodeLimit);
  // Set before the next line moves the document into the sink.
  document.setAttributeOrder(order);
  DocumentSink sink(std::move(document), observer, std::move(stop));
  OpenElement context;
  context.ns = contextNamespace;
  context.local = sink.intern(contextLocalName);
  // A title in the SVG namespace sets the flag, one in the HTML namespace does not.
  context.htmlIntegrationPoint = contextNamespace == ns::svg &&
                                 (context.local == atoms::foreignObject ||
                                  context.local == atoms::desc || context.local == atoms::title);
  return runParser(sink, input, lifetime, &context);
}

}  // namespace parvane
