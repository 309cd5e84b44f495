// Inlines the CSS of an HTML file and prints the result:
//   parvane_inline FILE [--fragment CSS_FILE]
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "parvane/parvane.h"

namespace {

// Binary mode keeps line endings as they are in the file. An empty file gives an empty text and
// true, since the state of `content` is not tested.
bool readFile(const char* path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream content;
  content << in.rdbuf();
  text = content.str();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // The count is tested before argv[2] is read. Wrong usage exits with 2, a failed read or
  // inlining with 1.
  if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "--fragment")) {
    std::cerr << "usage: " << argv[0] << " FILE [--fragment CSS_FILE]\n";
    return 2;
  }
  std::string html, css;
  if (!readFile(argv[1], html)) {
    std::cerr << "cannot read " << argv[1] << '\n';
    return 1;
  }
  if (argc == 4 && !readFile(argv[3], css)) {
    std::cerr << "cannot read " << argv[3] << '\n';
    return 1;
  }

  parvane::Inliner inliner{parvane::InlinerOptions{}};
  parvane::Result<std::string> result =
      argc == 4 ? inliner.inlineFragment(html, css) : inliner.inlineDocument(html);
  if (!result) {
    std::cerr << result.error().display() << '\n';
    return 1;
  }
  // No newline is added, so the output is exactly the inliner's result.
  std::cout << result.value();
  return 0;
}
