#include "inline/emit/output_capacity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "html/parser.h"
#include "inline/emit/style_emission.h"

namespace parvane {
namespace {

struct Declaration {
  std::string_view name;
  std::string_view value;
};

struct CapacityCase {
  const char* name;
  std::string_view html;
  std::vector<Declaration> declarations;  // given to every element but the document's own
  bool minify = false;
  std::string keptAtRules;
};

// The room reserved must hold what the writer then writes, so that the output never moves while
// it is written: checked against the writer itself for the shapes of document that add the most.
TEST(OutputCapacity, HoldsTheWrittenDocument) {
  const std::vector<Declaration> mail{{"color", "#333333"},
                                      {"font-family", "\"Helvetica Neue\", Arial, sans-serif"},
                                      {"padding", "0 0 16px"},
                                      {"margin", "0 !important"}};
  const CapacityCase cases[] = {
      {"ManySmallElements", "<p>a</p><p>b</p><td>c</td><span></span><i></i><b></b>", mail, false,
       ""},
      {"Minified", "<p>a</p><p>b</p><span></span><i></i>", mail, true, ""},
      {"OwnStyleAttributes", "<p style=\"color:red;border:0\">a</p><span style=\"x:y\"></span>",
       mail, false, ""},
      {"EscapedValues",
       "<p>a</p><b></b>",
       {{"font-family", "\"Helvetica Neue\", Arial"},
        {"background", "url(https://example.test/a.png?w=1&h=2) no-repeat"},
        {"content", "\"a & b\""}},
       false,
       ""},
      {"KeptAtRules", "<html><head></head><body><p>a</p></body></html>", mail, false,
       "@media (max-width:600px){p{color:red;padding:0}} @font-face{font-family:x}"},
      {"NoDeclarations", "<p>a</p>", {}, false, ""},
  };
  for (const CapacityCase& c : cases) {
    // Enough elements that what they add outweighs the fixed part of the margin.
    std::string html;
    for (int i = 0; i < 500; ++i) html.append(c.html);
    Document document = parseHtml(html, 32, ParseMode::Fragment);
    std::vector<css::Declaration> declarations;
    for (const Declaration& d : c.declarations)
      declarations.push_back(css::Declaration{css::TokenText(d.name), d.value});
    StyleMap styles(document.nodeCount(), document.elements().size());
    std::uint32_t order = 0;
    for (NodeId element : document.elements()) {
      ElementStyles entry = styles.entryFor(element, declarations.size());
      for (const css::Declaration& d : declarations) entry.add(StyleItem{&d, 0, order++});
    }
    StyleEmissionOptions options;
    options.minifyCss = c.minify;
    if (!c.keptAtRules.empty()) options.keptAtRules = &c.keptAtRules;
    std::size_t capacity = outputCapacity(html.size(), styles, c.keptAtRules.size());
    std::string out;
    ASSERT_TRUE(serializeWithStyles(document, std::move(styles), options, out).ok()) << c.name;
    EXPECT_GE(capacity, out.size()) << c.name;
  }
}

}  // namespace
}  // namespace parvane
