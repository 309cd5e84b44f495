/*
 * Runs templates holding Handlebars, Liquid, EJS and PHP blocks through the inliner and checks
 * that the blocks come out unchanged and in order. One finder, set up with the delimiters the
 * inliner gets, extracts the blocks from both input and output, so most checks compare two lists
 * instead of whole documents. Fixed cases cover chosen places for a block, three tests compare the
 * exact output, and a seeded generator then builds 3,000 random templates. The order checks keep
 * the style elements, since blocks in a stylesheet would otherwise have no fixed place in the
 * output.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../loading/linked_stylesheets_test_loader.h"
#include "common/code_blocks_in_text.h"
#include "parvane/parvane.h"

namespace parvane {
namespace {

// Joins the delimiters of the four presets into one list, so a single template may mix languages.
// The inliner and the block finder both use it and so agree on what counts as a block.
std::vector<CodeBlockDelimiters> allPresets() {
  std::vector<CodeBlockDelimiters> all;
  for (std::string_view name : {"handlebars", "liquid", "ejs", "php"}) {
    std::vector<CodeBlockDelimiters> preset = codeBlockPreset(name).value();
    all.insert(all.end(), preset.begin(), preset.end());
  }
  return all;
}

std::vector<std::string> blocksOf(std::string_view text) {
  return test_blocks::codeBlocksIn(text, allPresets());
}

// Replaces whatever codeBlocks the caller set. A failed run comes back as text starting with
// "error: ", so a comparison with expected output fails and shows the message.
std::string inlineWithBlocks(std::string_view html, InlinerOptions options = {}) {
  options.codeBlocks = allPresets();
  Result<std::string> result = Inliner(std::move(options)).inlineDocument(html);
  return result ? result.value() : "error: " + result.error().display();
}

struct OrderCase {
  const char* name;
  const char* html;
  // The blocks the output holds, in order, when they are not those of the input: a block in a
  // style rule is written into each element the rule applies to.
  std::vector<std::string> expected = {};
};

// Blocks of each language in every place a template puts them; the style elements are kept, so
// that their blocks stay where they stood as well.
TEST(CodeBlockOrder, EveryBlockComesOutWhereItStood) {
  const OrderCase cases[] = {
      {"handlebars among attributes", "<p {{#if a}} class=\"c\" {{/if}} title=t>x</p>"},
      {"else among class attributes",
       "<p title=t {{#if a}} class=\"c\" {{else}} class=\"d\" {{/if}}>x</p>"},
      {"a repeated block as attribute names",
       "<div {{#if x}} data-a {{/if}} {{#if y}} data-b {{/if}}>x</div>"},
      {"ejs among attributes",
       "<div <% if (a) { %> data-a <% } %> <% if (b) { %> data-b <% } %>>"
       "x</div>"},
      {"php among attributes",
       "<table><tr><td <?php if ($w): ?>width=\"<?= $w ?>\"<?php endif; ?> class=\"c\">x</td>"
       "</tr></table>"},
      {"liquid among attributes",
       "<a {% if u %}href=\"{{ u }}\"{% endif %} class=\"{{ k }}\" {% if t %}title=t{% endif %}>"
       "x</a>"},
      {"attribute names and values", "<p data-{{k}}=\"{{v}}\" {{k}}={{v}} style=\"{{s}}\">x</p>"},
      {"between table rows",
       "<table>{{#each rows}}<tr>{% if c %}<td>{{c}}</td>{% endif %}</tr>{{/each}}</table>"},
      {"head and after the body",
       "<html><head>{{> meta}}<title>{{t}}</title></head><body>{{b}}</body>{{> f}}</html>"},
      {"comments and scripts", "<!-- {{c}} --><script>var a = <%= json %>;</script><p>{{x}}</p>"},
      {"a kept style element", "<style>{{#if dark}}.none{color:{{brand}}}{{/if}}</style><p>x</p>"},
      {"style attribute declarations",
       "<style>p{margin:0}</style><p style=\"{{#if a}}color:red;{{/if}}{{#if b}}color:blue;"
       "{{/if}}\">x</p>"},
      {"rules inlined where they apply",
       "<style>.c{ {{#if a}}color:red;{{/if}} {{#if b}}margin:0;{{/if}} }</style>"
       "<p class=\"c\">x</p>",
       {"{{#if a}}", "{{/if}}", "{{#if b}}", "{{/if}}", "{{#if a}}", "{{/if}}", "{{#if b}}",
        "{{/if}}"}},
  };
  InlinerOptions options;
  options.keepStyleTags = true;
  for (const OrderCase& c : cases) {
    std::string output = inlineWithBlocks(c.html, options);
    // An empty list means the input's own blocks. The last case needs its own: the kept style
    // element holds four blocks, and the p the rule applies to repeats those four in its style
    // attribute, eight in all, the head's copy first.
    std::vector<std::string> expected = c.expected.empty() ? blocksOf(c.html) : c.expected;
    EXPECT_EQ(blocksOf(output), expected) << c.name << "\n" << output;
  }
}

TEST(CodeBlockOrder, AttributesKeepTheirPlaces) {
  // Style tags are not kept here, so the head comes out empty. The new style attribute goes after
  // the existing ones, and the blocks still surround the class.
  EXPECT_EQ(inlineWithBlocks("<style>.c{color:red}</style>"
                             "<p {{#if a}} class=\"c\" {{/if}} title=t>x</p>"),
            "<html><head></head><body><p {{#if a}} class=\"c\" {{/if}} title=\"t\" "
            "style=\"color: red;\">x</p></body></html>");
}

// A linked stylesheet is read after the placeholders' prefix was chosen: its text that looks
// like a placeholder stays text, and its own blocks pass through.
TEST(CodeBlockOrder, LinkedStylesheetsKeepTheirTextAndBlocks) {
  InlinerOptions options;
  options.loader = std::make_shared<CountingLoader>(std::map<std::string, std::string, std::less<>>{
      {"a.css", "p{font-family:pvcb0z;color:pvcb1z} .c{ {{#if x}}margin:0;{{/if}} }"}});
  EXPECT_EQ(inlineWithBlocks("<link rel=stylesheet href=a.css><p class=c {{secret}}>x</p>",
                             std::move(options)),
            "<html><head></head><body><p class=\"c\" {{secret}} style=\"font-family: pvcb0z;"
            "color: pvcb1z;{{#if x}}margin: 0;{{/if}}\">x</p></body></html>");
}

// What a character reference spells in the output is no placeholder either.
TEST(CodeBlockOrder, PlaceholderLookalikesStayText) {
  // Both references spell the letter p, as decimal 112 and as hexadecimal 70, so the lookalike
  // text exists only once the references are decoded. The source itself never contains it.
  std::string output = inlineWithBlocks("<p title=\"&#112;vcb0z\">&#x70;vcb1z {{a}} {{b}}</p>");
  EXPECT_EQ(output,
            "<html><head></head><body><p title=\"pvcb0z\">pvcb1z {{a}} {{b}}</p>"
            "</body></html>");
}

// Random templates with blocks of every language in every place: the output holds the input's
// blocks, in order.
class TemplateGenerator {
 public:
  // A fixed seed makes runs repeatable with one build. Another standard library or compiler may
  // draw differently, which does no harm, as the expected blocks are read from each template
  // itself.
  explicit TemplateGenerator(std::uint32_t seed) : random_(seed) {}

  std::string document() {
    std::string html = "<html><head>";
    if (chance(2)) html += block();
    if (chance(2)) html += "<style>" + stylesheet() + "</style>";
    html += "</head><body>";
    for (int items = pick(1, 6); items > 0; --items) html += item();
    html += "</body>";
    if (chance(4)) html += block();
    return html + "</html>";
  }

 private:
  // Both ends are included, so an array of eight entries needs pick(0, 7).
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  bool chance(int oneIn) { return pick(1, oneIn) == 1; }

  // Blocks need not balance: an "/if" may come without its "#if". Some bodies hold quotes or ">",
  // which would end an attribute value or a tag if the block were read as plain HTML.
  std::string block() {
    static const char* const bodies[] = {"x",           "#if a",       "/if",   "else",
                                         " user.name ", "x \"q\" 'y'", "a > b", "> partial"};
    std::string body = bodies[pick(0, 7)];
    switch (pick(0, 6)) {
      case 0:
        return "{{" + body + "}}";
      case 1:
        return "{{{" + body + "}}}";
      case 2:
        return "{%" + body + "%}";
      case 3:
        return "<%" + body + "%>";
      case 4:
        return "<?php " + body + " ?>";
      case 5:
        return "<?= " + body + " ?>";
      default:
        return "{{ " + body + " }}";
    }
  }

  std::string attributes() {
    std::string out;
    bool hasStyle = false;
    bool hasClass = false;
    for (int count = pick(0, 5); count > 0; --count) {
      // The number advances each round even when the name goes unused, so names may skip, as in a0
      // then a2, but do not repeat within a tag.
      std::string name = "a" + std::to_string(attributeNumber_++);
      switch (pick(0, 7)) {
        case 0:
          out += " " + block();
          break;
        case 1:
          out += " " + name + "=\"" + block() + " v\"";
          break;
        case 2:
          out += " " + name + "=" + block();
          break;
        case 3:
          out += " data-" + block() + "=v";
          break;
        case 4:
          out += " " + block() + "=\"v\"";
          break;
        case 5:
          // A second attribute of one name is dropped by any HTML parser.
          if (hasStyle) break;
          hasStyle = true;
          out += " style=\"color: red; " + block() + " margin: " + block() + "\"";
          break;
        case 6:
          if (hasClass) break;
          hasClass = true;
          out += " class=\"c " + block() + "\"";
          break;
        default:
          out += " " + name;
          break;
      }
    }
    return out;
  }

  std::string item() {
    // Names must differ only within one tag, so each item starts again at a0. In a table item the
    // tr continues the table's numbering.
    attributeNumber_ = 0;
    switch (pick(0, 4)) {
      case 0:
        return "<p" + attributes() + ">t " + block() + " t</p>";
      case 1:
        // Blocks stand directly inside the table and the row, where an HTML parser moves ordinary
        // text out in front of the table. Such a move would change their order.
        return "<table" + attributes() + ">" + block() + "<tr" + attributes() + ">" + block() +
               "<td>" + block() + "</td>" + block() + "</tr>" + block() + "</table>";
      case 2:
        return "<!-- " + block() + " -->" + block();
      case 3:
        return "<div" + attributes() + "><a href=\"" + block() + "\">" + block() + "</a></div>";
      default:
        return block();
    }
  }

  // Rules that match nothing, so that their blocks stand only where they were written.
  std::string stylesheet() {
    // Rules count down, so three rules are .none3, .none2 and .none1. The generated class
    // attributes start with "c" and never name these.
    std::string css;
    for (int rules = pick(1, 3); rules > 0; --rules) {
      if (chance(2)) css += block() + " ";
      css += ".none" + std::to_string(rules) + " { color: " + block() + "; " + block() +
             " margin: 0 } ";
    }
    return css;
  }

  std::mt19937 random_;
  int attributeNumber_ = 0;
};

TEST(CodeBlockOrder, GeneratedTemplatesKeepEveryBlockInOrder) {
  InlinerOptions options;
  // The generated rules reach no element, so their blocks appear in the output only if the style
  // elements stay.
  options.keepStyleTags = true;
  // One generator serves all rounds and its state carries over, so template i is reached only by
  // generating those before it.
  TemplateGenerator generator(2027);
  for (int i = 0; i < 3000; ++i) {
    std::string html = generator.document();
    std::string output = inlineWithBlocks(html, options);
    // Stops at the first mismatch and prints the template with its output, enough to turn it into
    // a fixed case.
    ASSERT_EQ(blocksOf(output), blocksOf(html)) << "template " << i << ":\n"
                                                << html << "\n"
                                                << output;
  }
}

}  // namespace
}  // namespace parvane
