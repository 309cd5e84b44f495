#include "css/media_scoped_text.h"

#include "css/block_scanner.h"
#include "css/tokenizer.h"

namespace parvane::css {

namespace {

// Whether the list, written before " {", leaves the "{" to open the block: no brace, string,
// escape, comment or bracket left open. A list that would not is one no browser reads.
bool closedPrelude(std::string_view list) {
  if (list.find_first_of("{};\"'\\") != std::string_view::npos) return false;
  if (list.find("/*") != std::string_view::npos) return false;
  int parens = 0;
  int brackets = 0;
  for (char c : list) {
    parens += (c == '(') - (c == ')');
    brackets += (c == '[') - (c == ']');
    if (parens < 0 || brackets < 0) return false;
  }
  return parens == 0 && brackets == 0;
}

}  // namespace

std::string mediaScopedText(std::string_view css, std::string_view mediaList) {
  // A list no browser reads matches nothing.
  if (!closedPrelude(mediaList)) mediaList = "not all";
  std::string out;
  out.reserve(css.size() + 32);
  Tokenizer tokens(css);
  bool runOpen = false;
  while (true) {
    skipBetweenRules(tokens);
    if (tokens.atEnd()) break;
    std::size_t start = tokens.position();
    bool atRule = css[start] == '@';
    ScanStop stop = scanToStop(tokens, ScanStops{.semicolon = atRule, .openCurly = true});
    if (stop == ScanStop::Semicolon || stop == ScanStop::OpenCurly) consumeStop(tokens);
    if (stop == ScanStop::OpenCurly) consumeBlockContents(tokens);
    if (!atRule && !runOpen) out.append("@media ").append(mediaList).append(" {\n");
    if (atRule && runOpen) out.append("}\n");
    runOpen = !atRule;
    out.append(tokens.slice(start, tokens.position())).push_back('\n');
  }
  if (runOpen) out.append("}\n");
  return out;
}

}  // namespace parvane::css
