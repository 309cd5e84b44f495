/*
 * Turns html5lib tree-construction files into TreeCase records, and parsed documents into the same
 * text form, so that a case passes when two strings are equal. readTreeCases cuts a file into
 * lines and rebuilds the sections it needs from ranges of them. actualTree picks whole-document or
 * fragment parsing by the case's context and hands the document to dumpTree, which walks it
 * recursively and appends to one output string. Both sides leave off the last newline, and the
 * comparison relies on that. readKnownFailures reads ids in the form that TreeCase::id() produces.
 */
#include "html5lib_tree.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "html/parser.h"

namespace parvane::html5lib {

namespace {

// A newline ends a line and does not start another: "a\n" gives one line, "a\n\nb" gives "a", ""
// and "b", and empty text gives none. A '\r' stays in its line.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      if (start < text.size()) lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Joins the half-open range [begin, end). An empty range gives an empty string, which is how a
// case with no input lines gets empty data.
std::string joinLines(const std::vector<std::string>& lines, std::size_t begin, std::size_t end) {
  std::string out;
  for (std::size_t i = begin; i < end; ++i) {
    if (i > begin) out.push_back('\n');
    out += lines[i];
  }
  return out;
}

std::string namespacePrefix(Atom ns) {
  if (ns == ns::svg) return "svg ";
  if (ns == ns::mathml) return "math ";
  return "";
}

std::string attributeDisplayName(const QualifiedName& name) {
  if (name.ns == ns::xlink) return "xlink " + std::string(name.local.view());
  if (name.ns == ns::xml) return "xml " + std::string(name.local.view());
  if (name.ns == ns::xmlns) return "xmlns " + std::string(name.local.view());
  return std::string(name.local.view());
}

// Recursive: conformance trees are shallow.
void dumpNode(const Document& document, NodeId id, int depth, std::string& out) {
  const Node& node = document.node(id);
  std::string indent = "| " + std::string(static_cast<std::size_t>(depth) * 2, ' ');
  if (const auto* doctype = node.asDoctype()) {
    out += indent + "<!DOCTYPE " + doctype->name;
    std::string publicId = doctype->publicId.value_or("");
    std::string systemId = doctype->systemId.value_or("");
    // The suite writes identifiers as the DOM holds them: both, empty for a missing one.
    if (!publicId.empty() || !systemId.empty()) {
      // With only a system identifier x this writes "" "x", so the position still tells which
      // identifier it is.
      out += " \"" + publicId + "\" \"" + systemId + "\"";
    }
    out += ">\n";
  } else if (const auto* text = node.asText()) {
    out += indent + "\"" + std::string(text->text) + "\"\n";
  } else if (const auto* comment = node.asComment()) {
    out += indent + "<!-- " + std::string(comment->text) + " -->\n";
  } else if (const ElementNodeData* element = node.asElement()) {
    const ElementData& data = element->element;
    out +=
        indent + "<" + namespacePrefix(data.name.ns) + std::string(data.name.local.view()) + ">\n";
    std::vector<std::pair<std::string, std::string>> attributes;
    for (const ElementAttribute& attribute : data.attributes) {
      attributes.emplace_back(attributeDisplayName(attribute.name), attribute.value);
    }
    // The class is held apart from the other attributes, so it has to join them before the sort to
    // come out in its place by name.
    if (data.classValue.kind != ClassValue::Kind::Absent) {
      attributes.emplace_back("class", data.classAttributeValue());
    }
    std::sort(attributes.begin(), attributes.end());
    std::string attributeIndent = indent + "  ";
    for (const auto& [name, value] : attributes) {
      out += attributeIndent + name + "=\"" + value + "\"\n";
    }
    int childDepth = depth + 1;
    // An html template's children go under a "content" line, one level deeper than other children.
    // For a template at depth 1, "content" gets the indent of depth 2 and the children are dumped
    // at depth 3.
    if (data.name.ns == ns::html && data.name.local == atoms::template_) {
      out += attributeIndent + "content\n";
      ++childDepth;
    }
    for (NodeId child : document.children(id)) dumpNode(document, child, childDepth, out);
  }
}

// skip is compared with direct children only, and a skipped node takes its subtree with it.
// kNoNode leaves nothing out.
std::string dumpChildren(const Document& document, NodeId parent, NodeId skip) {
  std::string out;
  for (NodeId child : document.children(parent)) {
    if (child != skip) dumpNode(document, child, 0, out);
  }
  // Dumped lines end in a newline, while `expected` comes from joinLines without a final one.
  if (!out.empty()) out.pop_back();
  return out;
}

}  // namespace

std::vector<TreeCase> readTreeCases(const std::string& path) {
  // Binary mode keeps the platform from translating line ends that belong to a test's input. A
  // path that cannot be opened gives no cases.
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  std::vector<std::string> lines = splitLines(buffer.str());
  std::vector<TreeCase> cases;
  std::string file = std::filesystem::path(path).filename().string();
  std::size_t i = 0;
  while (i < lines.size()) {
    if (lines[i] != "#data") {
      ++i;
      continue;
    }
    TreeCase treeCase;
    treeCase.file = file;
    // Counts from 0 over every case in the file, those with scripting off included, so an id stays
    // the same when a runner skips some.
    treeCase.index = cases.size();
    std::size_t dataStart = ++i;
    while (i < lines.size() && lines[i] != "#errors") ++i;
    treeCase.data = joinLines(lines, dataStart, i);
    // The headers before "#document" may come in any order. Whole lines are compared, so
    // "#document-fragment" does not end the loop; the line after it is the context.
    while (i < lines.size() && lines[i] != "#document") {
      if (lines[i] == "#document-fragment" && i + 1 < lines.size()) {
        treeCase.fragmentContext = lines[i + 1];
      }
      if (lines[i] == "#script-off") treeCase.scriptingOff = true;
      ++i;
    }
    std::size_t documentStart = ++i;
    // The tree runs until the next case; text nodes may hold blank lines, separators are trailing.
    while (i < lines.size() && !(lines[i] == "#data" && i > documentStart && lines[i - 1].empty()))
      ++i;
    // i now stands on the next "#data" line or past the last line, where the outer loop goes on,
    // so the trimming moves documentEnd instead.
    std::size_t documentEnd = i;
    while (documentEnd > documentStart && lines[documentEnd - 1].empty()) --documentEnd;
    treeCase.expected = joinLines(lines, documentStart, documentEnd);
    cases.push_back(std::move(treeCase));
  }
  return cases;
}

std::string dumpTree(const Document& document, bool fragment) {
  return dumpChildren(document, kDocumentNode, fragment ? NodeId{3} : kNoNode);
}

std::string actualTree(const TreeCase& treeCase) {
  if (treeCase.fragmentContext.empty()) {
    // The case outlives its document, so the suite also checks the views into the input.
    return dumpTree(parseHtml(treeCase.data, 64, ParseMode::WholeDocument, Document::kNoNodeLimit,
                              InputLifetime::OutlivesDocument),
                    false);
  }
  // "svg path" becomes the svg namespace and "path", while "td" matches neither prefix and stays
  // html. The prefixes include the space, so a bare "svg" is taken as an html name.
  std::string_view context = treeCase.fragmentContext;
  Atom contextNamespace = ns::html;
  if (context.starts_with("svg ")) {
    contextNamespace = ns::svg;
    context.remove_prefix(4);
  } else if (context.starts_with("math ")) {
    contextNamespace = ns::mathml;
    context.remove_prefix(5);
  }
  return dumpTree(parseHtmlFragment(treeCase.data, 64, contextNamespace, context,
                                    Document::kNoNodeLimit, InputLifetime::OutlivesDocument),
                  true);
}

std::vector<std::string> readKnownFailures(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> ids;
  std::string line;
  while (std::getline(in, line)) {
    // An id holds a '#' itself, so the search for its end starts after the first one. In
    // "tests1.dat#12 # reason" that is at 10, the search starts at 11 and stops at the space at
    // 13, leaving "tests1.dat#12". Without a '#', npos + 1 wraps to 0 and the whole line is
    // searched. A comment line gives an id that starts with '#' and is dropped below.
    std::size_t end = line.find_first_of(" \t#", line.find('#') + 1);
    std::string id = line.substr(0, end);
    if (!id.empty() && id[0] != '#') ids.push_back(id);
  }
  return ids;
}

}  // namespace parvane::html5lib
