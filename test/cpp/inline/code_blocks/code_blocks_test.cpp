/*
 * Checks that template placeholders such as {{name}} come through CSS inlining unchanged while the
 * HTML and CSS around them are still parsed and styled. presets builds the delimiter list, run
 * inlines one document with it, and the tests compare the returned string with the complete
 * expected markup, mostly built by body. A failed call is returned as text too, so it shows up as
 * a mismatch in the same comparison.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parvane/parvane.h"

namespace parvane {
namespace {

// Joins the delimiters of the named presets into one flat list, in the order of the names. Each
// result is unwrapped with value() and no check, so a name has to be one that codeBlockPreset
// knows.
std::vector<CodeBlockDelimiters> presets(std::initializer_list<std::string_view> names) {
  std::vector<CodeBlockDelimiters> all;
  for (std::string_view name : names) {
    std::vector<CodeBlockDelimiters> preset = codeBlockPreset(name).value();
    all.insert(all.end(), preset.begin(), preset.end());
  }
  return all;
}

// Returns either the output or "error: " plus the message. blocks comes by value because it is
// moved into the options, so the loops below build the list anew for each case.
std::string run(std::string_view html, std::vector<CodeBlockDelimiters> blocks,
                bool keepStyleTags = false, bool minifyCss = false) {
  InlinerOptions options;
  options.codeBlocks = std::move(blocks);
  options.keepStyleTags = keepStyleTags;
  options.minifyCss = minifyCss;
  Result<std::string> result = Inliner(std::move(options)).inlineDocument(html);
  return result ? result.value() : "error: " + result.error().display();
}

// The parser supplies html, head and body where the input has none, and style elements are left
// out unless they are kept, which is why the expected head is empty.
std::string body(std::string_view inner) {
  return "<html><head></head><body>" + std::string(inner) + "</body></html>";
}

struct Case {
  const char* name;
  const char* html;
  std::string expected;
};

// Each place where a placeholder can land, with Handlebars delimiters.
TEST(CodeBlocks, PassThroughWhereverTheyStand) {
  // Characters that would otherwise end a construct do not do so inside a block: the comment and
  // the script stay open until their real end. Around the blocks the writer still normalizes, so
  // an unquoted href={{url}} comes out quoted. An opening delimiter without its end is ordinary
  // text, so the less-than sign before the last {{ starts no tag and is escaped.
  const Case cases[] = {
      {"text", "<p>Hi {{name}}, {{{html}}}</p>", body("<p>Hi {{name}}, {{{html}}}</p>")},
      {"markup and quotes inside a block", "<p>{{x \"<b>&amp;\" 'y'}}</p>",
       body("<p>{{x \"<b>&amp;\" 'y'}}</p>")},
      {"attribute value with quotes", "<a href=\"{{url \"x\"}}\">a</a>",
       body("<a href=\"{{url \"x\"}}\">a</a>")},
      {"unquoted attribute value", "<a href={{url}}>a</a>", body("<a href=\"{{url}}\">a</a>")},
      {"attribute name", "<p {{attrs}} class=\"a\">a</p>", body("<p {{attrs}} class=\"a\">a</p>")},
      {"attributes", "<div {{#if x}}hidden{{/if}} data-{{k}}>a</div>",
       body("<div {{#if x}}hidden{{/if}} data-{{k}}>a</div>")},
      {"tag name", "<{{tag}} class=\"a\">b</{{tag}}>", body("<{{tag}} class=\"a\">b</{{tag}}>")},
      {"comment", "<p><!-- {{x \"-->\"}} --></p>", body("<p><!-- {{x \"-->\"}} --></p>")},
      {"script", "<p><script>var a = {{{json \"</script>\"}}};</script>",
       body("<p><script>var a = {{{json \"</script>\"}}};</script></p>")},
      {"title", "<title>{{subject}}</title>",
       "<html><head><title>{{subject}}</title></head><body></body></html>"},
      {"head keeps its blocks", "<html><head>{{> meta}}<meta charset=utf-8></head><p>a</p>",
       "<html><head>{{> meta}}<meta charset=\"utf-8\"></head><body><p>a</p></body></html>"},
      {"after the body", "<body><p>a</p></body>{{> footer}}",
       "<html><head></head><body><p>a</p></body>{{> footer}}</html>"},
      {"unterminated start is text", "<p>a {{ b</p>", body("<p>a {{ b</p>")},
      {"unterminated starts around a block", "<p>{{ a {{ b }} {{ c</p><{{ d",
       body("<p>{{ a {{ b }} {{ c</p>&lt;{{ d")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.html, presets({"handlebars"})), c.expected) << c.name;
  }
}

// Text between table rows would be moved before the table; a block stays between the rows.
TEST(CodeBlocks, StayBetweenTableRows) {
  const Case cases[] = {
      {"handlebars each",
       "<table><tbody>{{#each items}}<tr><td>{{name}}</td></tr>{{/each}}</tbody></table>",
       body("<table><tbody>{{#each items}}<tr><td>{{name}}</td></tr>{{/each}}</tbody></table>")},
      {"between cells", "<table><tr>{{#if a}}<td>a</td>{{/if}}<td>b</td></tr></table>",
       body("<table><tbody><tr>{{#if a}}<td>a</td>{{/if}}<td>b</td></tr></tbody></table>")},
      {"nested table in a cell",
       "<table><tr><td>x {{a}}<table><tr>{{b}}<td>c</td></tr></table>{{d}}</td></tr></table>",
       body("<table><tbody><tr><td>x {{a}}<table><tbody><tr>{{b}}<td>c</td></tr></tbody>"
            "</table>{{d}}</td></tr></tbody></table>")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.html, presets({"handlebars"})), c.expected) << c.name;
  }
}

TEST(CodeBlocks, StyleAttributesKeepTheirBlocks) {
  // Normal inlined declarations go in front of the element's own. A block used as a value still
  // leaves a declaration of that property, so color: {{c}} replaces the stylesheet's red, whereas
  // a block standing alone names no property and both stay. Without a matching rule the attribute
  // is not rewritten: color:red keeps its missing space.
  const Case cases[] = {
      {"only a block", "<style>p{color:red}</style><p style=\"{{extraStyle}}\">a</p>",
       body("<p style=\"color: red;{{extraStyle}}\">a</p>")},
      {"after a declaration", "<style>p{margin:0}</style><p style=\"color:red;{{x}}\">a</p>",
       body("<p style=\"margin: 0;color: red;{{x}}\">a</p>")},
      {"value", "<style>p{color:red}</style><p style=\"color: {{c}}\">a</p>",
       body("<p style=\"color: {{c}}\">a</p>")},
      {"around a declaration",
       "<style>p{margin:0}</style><p style=\"{{#if a}}color:red;{{/if}}\">a</p>",
       body("<p style=\"margin: 0;{{#if a}}color: red;{{/if}}\">a</p>")},
      {"nothing inlined: as written", "<p style=\"{{a}} color:red\">a</p>",
       body("<p style=\"{{a}} color:red\">a</p>")},
      {"property name", "<style>p{margin:0}</style><p style=\"{{prop}}: 1px\">a</p>",
       body("<p style=\"margin: 0;{{prop}}: 1px\">a</p>")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.html, presets({"handlebars"})), c.expected) << c.name;
  }
  // The flags are keepStyleTags off and minifyCss on. The space after the colon goes, but the
  // semicolon stays because it separates color:red from the block.
  EXPECT_EQ(run("<style>p{color:red}</style><p style=\"{{x}}\">a</p>", presets({"handlebars"}),
                false, true),
            body("<p style=\"color:red;{{x}}\">a</p>"));
}

TEST(CodeBlocks, StyleElementsKeepTheirBlocksAndTheRestStillParses) {
  const char* css =
      "{{#if dark}} .a { color: {{brand}} } {{/if}} "
      ".b { {{#if x}}margin: 0;{{/if}} font-family: '{{font}}' } .btn-{{v}} { padding: 0 }";
  std::string html = std::string("<style>") + css +
                     "</style><p class=\"a\">a</p><p class=\"b\">b</p><p class=\"btn-{{v}}\">c</p>";
  // The {{#if dark}} pair around the .a rule goes with the style element, so that color is inlined
  // without its condition. The pair inside .b stands among the declarations and reaches the
  // attribute.
  EXPECT_EQ(run(html, presets({"handlebars"})),
            body("<p class=\"a\" style=\"color: {{brand}};\">a</p>"
                 "<p class=\"b\" style=\"{{#if x}}margin: 0;{{/if}}font-family: '{{font}}';\">b</p>"
                 "<p class=\"btn-{{v}}\" style=\"padding: 0;\">c</p>"));
  // With keepStyleTags on, the style element must hold css character for character, and the style
  // attributes are the same as above.
  EXPECT_EQ(run(html, presets({"handlebars"}), true),
            std::string("<html><head><style>") + css + "</style></head><body>" +
                "<p class=\"a\" style=\"color: {{brand}};\">a</p>"
                "<p class=\"b\" style=\"{{#if x}}margin: 0;{{/if}}font-family: '{{font}}';\">b</p>"
                "<p class=\"btn-{{v}}\" style=\"padding: 0;\">c</p></body></html>");
}

// Real templates of each preset: loops over table rows and blocks in attributes. The tree builder
// still adds the tbody that a browser adds, after a block that stands before the first row.
TEST(CodeBlocks, TemplatesOfEachPreset) {
  // The closing loop block follows the row, so it ends up inside the added tbody although the
  // opening block stands outside it.
  const Case cases[] = {
      {"liquid",
       "<style>td{padding:4px}</style><table>{% for item in items %}<tr>"
       "<td class=\"{{ item.kind }}\">{{ item.title | escape }}</td></tr>{% endfor %}</table>",
       body("<table>{% for item in items %}<tbody><tr><td class=\"{{ item.kind }}\" "
            "style=\"padding: 4px;\">{{ item.title | escape }}</td></tr>{% endfor %}</tbody>"
            "</table>")},
      {"ejs",
       "<style>td{padding:4px}</style><table><% items.forEach(function (item) { %><tr>"
       "<td style=\"color: <%= item.color %>\"><%- item.name %></td></tr><% }) %></table>",
       body("<table><% items.forEach(function (item) { %><tbody><tr><td style=\"padding: "
            "4px;color: <%= item.color %>\"><%- item.name %></td></tr><% }) %></tbody>"
            "</table>")},
      {"php",
       "<style>td{padding:4px}</style><table><?php foreach ($rows as $row): ?><tr>"
       "<td><?= htmlspecialchars($row['name']) ?></td></tr><?php endforeach; ?></table>",
       body("<table><?php foreach ($rows as $row): ?><tbody><tr><td style=\"padding: 4px;\">"
            "<?= htmlspecialchars($row['name']) ?></td></tr><?php endforeach; ?></tbody>"
            "</table>")},
  };
  for (const Case& c : cases) {
    // The three presets are active together, so each template also has to survive the delimiters
    // of the other two.
    EXPECT_EQ(run(c.html, presets({"liquid", "ejs", "php"})), c.expected) << c.name;
  }
}

TEST(CodeBlocks, CustomDelimitersAndPlaceholderCollisions) {
  EXPECT_EQ(run("<p title=\"[[a]]\">[[ b ]]</p>", {{"[[", "]]"}}),
            body("<p title=\"[[a]]\">[[ b ]]</p>"));
  // Text that looks like a placeholder is not taken for one.
  EXPECT_EQ(run("<p>PVCB0z pvcb0z {{a}}</p><PVCBQ0Z>", presets({"handlebars"})),
            body("<p>PVCB0z pvcb0z {{a}}</p><pvcbq0z></pvcbq0z>"));
}

// A fragment's stylesheet is an argument of its own, so blocks in it need the same protection as
// those in the markup.
TEST(CodeBlocks, FragmentCssKeepsItsBlocks) {
  InlinerOptions options;
  options.codeBlocks = presets({"handlebars"});
  Result<std::string> result =
      Inliner(std::move(options)).inlineFragment("<p>{{a}}</p>", "p { color: {{c}} }");
  ASSERT_TRUE(result);
  EXPECT_EQ(result.value(), "<p style=\"color: {{c}};\">{{a}}</p>");
}

}  // namespace
}  // namespace parvane
