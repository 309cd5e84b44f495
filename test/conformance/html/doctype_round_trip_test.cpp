// Every doctype form of the html5lib tree-construction suite, parsed, written out and parsed
// again, keeps its name, its identifiers and the document mode it gives: the mode decides the
// layout (limited-quirks mode, for one, leaves no gap below images in table cells).
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "common/test_data.h"
#include "html/parser.h"
#include "html/serializer.h"
#include "html/tokenizer/tokenizer.h"
#include "html/tree/document_mode.h"
#include "html5lib_tree.h"
#include "suite_files.h"

namespace parvane::html5lib {
namespace {

// The document mode as the initial insertion mode decides it: whitespace and comments are
// skipped; a doctype gives its mode; anything else, or nothing, means quirks mode.
DocumentMode documentModeOf(const std::string& html) {
  std::string storage;
  Tokenizer tokenizer(preprocessInput(html, storage));
  while (true) {
    Token token = tokenizer.next();
    if (token.type == TokenType::Comment) continue;
    if (token.type == TokenType::Characters &&
        token.text.find_first_not_of(" \t\n\f\r") == std::string_view::npos)
      continue;
    if (token.type == TokenType::Doctype) return documentModeFor(*token.doctype);
    return DocumentMode::Quirks;
  }
}

std::string written(const Document& document) {
  std::string out;
  SerializerHooks asWritten;
  EXPECT_TRUE(serializeChildren(document, kDocumentNode, asWritten, out));
  return out;
}

const DoctypeData* doctypeOf(const Document& document) {
  for (NodeId id = document.node(kDocumentNode).firstChild(); id != kNoNode;
       id = document.node(id).nextSibling) {
    if (const auto* doctype = document.node(id).asDoctype()) return doctype;
  }
  return nullptr;
}

class DoctypeRoundTrip : public ::testing::TestWithParam<std::string> {};

TEST_P(DoctypeRoundTrip, KeepsIdentifiersAndDocumentMode) {
  for (const TreeCase& treeCase : readTreeCases(GetParam())) {
    if (!treeCase.fragmentContext.empty()) continue;
    Document input = parseHtml(treeCase.data, 64, ParseMode::WholeDocument);
    const DoctypeData* before = doctypeOf(input);
    if (before == nullptr) continue;
    std::string output = written(input);
    Document reparsed = parseHtml(output, 64, ParseMode::WholeDocument);
    const DoctypeData* after = doctypeOf(reparsed);
    ASSERT_NE(after, nullptr) << treeCase.id() << "\noutput: " << output;
    EXPECT_EQ(documentModeOf(output), documentModeOf(treeCase.data))
        << treeCase.id() << "\ninput: " << treeCase.data << "\noutput: " << output;
    EXPECT_EQ(after->name, before->name) << treeCase.id();
    EXPECT_EQ(after->publicId, before->publicId) << treeCase.id() << "\noutput: " << output;
    EXPECT_EQ(after->systemId, before->systemId) << treeCase.id() << "\noutput: " << output;
  }
}

TEST(DoctypeRoundTripFiles, HasFiles) {
  PARVANE_SKIP_WITHOUT_TEST_DATA("conformance/html5lib/tree-construction");
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(DoctypeRoundTrip);
INSTANTIATE_TEST_SUITE_P(Html5lib, DoctypeRoundTrip,
                         ::testing::ValuesIn(suiteFiles(
                             test_data::path("conformance/html5lib/tree-construction"), ".dat")),
                         suiteFileTestName);

}  // namespace
}  // namespace parvane::html5lib
