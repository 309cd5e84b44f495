// html5lib-check FILE.dat... : runs html5lib tree-construction files through the parser and prints
// one line per failing case, then "N passed, M failed". With --known-failures LIST the exit status
// is 0 when every failing case is listed; otherwise it is 0 only when nothing failed.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "../html5lib_tree.h"

int main(int argc, char** argv) {
  using namespace parvane::html5lib;
  std::vector<std::string> known;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument == "--known-failures" && i + 1 < argc) {
      known = readKnownFailures(argv[++i]);
    } else {
      files.push_back(argument);
    }
  }
  if (files.empty()) {
    std::fprintf(stderr, "usage: html5lib-check [--known-failures LIST] FILE.dat...\n");
    return 2;
  }
  std::size_t passed = 0;
  std::size_t failed = 0;
  bool unexpected = false;
  for (const std::string& file : files) {
    for (const TreeCase& treeCase : readTreeCases(file)) {
      if (treeCase.scriptingOff) continue;
      if (actualTree(treeCase) == treeCase.expected) {
        ++passed;
        continue;
      }
      ++failed;
      std::string data = treeCase.data;
      std::replace(data.begin(), data.end(), '\n', ' ');
      std::printf("FAIL %s: %s\n", treeCase.id().c_str(), data.c_str());
      if (std::find(known.begin(), known.end(), treeCase.id()) == known.end()) unexpected = true;
    }
  }
  std::printf("%zu passed, %zu failed\n", passed, failed);
  return unexpected ? 1 : 0;
}
