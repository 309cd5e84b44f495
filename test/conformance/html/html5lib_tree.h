#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "html/dom/document.h"

namespace parvane::html5lib {

// One case of an html5lib tree-construction .dat file.
struct TreeCase {
  std::string file;  // the file name, e.g. "tests1.dat"
  std::size_t index = 0;
  std::string data;
  std::string fragmentContext;  // empty for a whole document, else e.g. "td" or "svg path"
  bool scriptingOff = false;
  std::string expected;  // the #document section, lines joined with '\n'

  // "tests1.dat#12": how known-failure lists name the case.
  std::string id() const { return file + "#" + std::to_string(index); }
};

std::vector<TreeCase> readTreeCases(const std::string& path);

// The document in the html5lib tree format ("| <html>", "|   <head>", ...). In fragment mode the
// html root (node 3) is left out, so the output lists the fragment's nodes.
std::string dumpTree(const Document& document, bool fragment);

// Parses the case's data and dumps the result, to compare with `expected`.
std::string actualTree(const TreeCase& treeCase);

std::vector<std::string> readKnownFailures(const std::string& path);

}  // namespace parvane::html5lib
