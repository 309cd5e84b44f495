// Serialization throughput of a large hand-built document, in bytes of output per second.
#include <benchmark/benchmark.h>

#include <string>

#include "html/dom/document.h"
#include "html/serializer.h"

namespace parvane {
namespace {

// The result only views value, so the text must outlive its use; the callers here pass string
// literals. The atom table must be that of the document that receives the attribute.
ElementAttribute attribute(AtomTable& atoms, std::string_view name, std::string_view value) {
  return {QualifiedName{ns::none, atoms.intern(name), Atom()}, value};
}

// Rows of a typical e-mail layout table: nested cells, links, images, escaped text.
Document buildDocument(int rows) {
  // A row makes 7 nodes: tr, td, p, a, img and two texts. Reserving 12 per row leaves room to
  // spare.
  Document doc = Document::withCapacity(static_cast<std::size_t>(rows) * 12);
  // Creates, records and appends in one step. The new node becomes the last child, so the calls
  // below follow document order.
  auto element = [&](NodeId parent, Atom local, std::vector<ElementAttribute> attributes) {
    NodeId id = doc.pushElement(QualifiedName{ns::html, local, Atom()}, attributes);
    doc.recordElement(id);
    doc.append(parent, id);
    return id;
  };
  auto text = [&](NodeId parent, std::string_view value) {
    doc.append(parent, doc.pushText(value));
  };
  AtomTable& atoms = doc.atoms();
  NodeId table = element(kDocumentNode, atoms::table,
                         {attribute(atoms, "width", "100%"), attribute(atoms, "class", "body")});
  for (int i = 0; i < rows; ++i) {
    NodeId tr = element(table, atoms::tr, {});
    NodeId td = element(
        tr, atoms::td,
        {attribute(atoms, "class", "content-cell wide"), attribute(atoms, "align", "left")});
    NodeId p = element(td, atoms::p, {});
    // The '&', '<' and '>' here, and the '&' and quotes in the attributes below, make the
    // serializer take its escaping paths.
    text(p, "Thanks for using our product & service. We're glad you're here, <friend>.\n");
    NodeId a = element(p, atoms::a, {attribute(atoms, "href", "https://example.com/?a=1&b=2")});
    text(a, "Open your dashboard");
    element(td, atoms::img,
            {attribute(atoms, "src", "https://example.com/logo.png"),
             attribute(atoms, "alt", "A \"quoted\" logo")});
  }
  return doc;
}

void BM_SerializeLargeDocument(benchmark::State& state) {
  Document doc = buildDocument(static_cast<int>(state.range(0)));
  // Carries the output size from one iteration to the next. The first reserves nothing and grows
  // as it writes; after an output of 1000 bytes, the next reserves 1500.
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out;
    out.reserve(bytes + bytes / 2);
    SerializerHooks asWritten;
    benchmark::DoNotOptimize(serializeChildren(doc, kDocumentNode, asWritten, out));
    bytes = out.size();
  }
  // The same document is written each time, so the last output size stands for every iteration.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_SerializeLargeDocument)->Arg(1000)->Arg(20000);

}  // namespace
}  // namespace parvane

BENCHMARK_MAIN();
