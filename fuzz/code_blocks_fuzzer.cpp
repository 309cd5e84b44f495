// Template code blocks in every position, and keepAttributeOrder: the input's texts are joined
// with blocks between them, wherever that puts them (names, attribute values, style text,
// comments, tables), and the output is checked rather than only run.
//
// - No placeholder reaches the output: every one is put back, wherever the pipeline moved it.
// - Every block of the input that stands in the body's text comes out (counted, not placed).
// - keepAttributeOrder only moves attributes: the outputs with and without it hold the same
//   bytes, in another order at most.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "../test/common/code_blocks_in_text.h"
#include "base/utf8_text.h"
#include "fuzz_input.h"
#include "parvane/parvane.h"

namespace {

std::vector<parvane::CodeBlockDelimiters> allPresets() {
  std::vector<parvane::CodeBlockDelimiters> all;
  for (std::string_view preset : {"handlebars", "liquid", "ejs", "php"}) {
    std::vector<parvane::CodeBlockDelimiters> pairs = *parvane::codeBlockPreset(preset);
    all.insert(all.end(), pairs.begin(), pairs.end());
  }
  std::stable_sort(all.begin(), all.end(),
                   [](const auto& a, const auto& b) { return a.start.size() > b.start.size(); });
  return all;
}

constexpr std::string_view kBlocks[] = {"{{x}}",        "{{#if a}}", "{{/if}}", "{{{raw}}}",
                                        "{% if a %}",   "{{ v }}",   "<% x %>", "<?php x ?>",
                                        "<?= \"q\" ?>", "{{a \"}}"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  parvane::fuzzing::FuzzInput input(data, size);
  std::uint8_t flags = input.byte();
  std::string html;
  while (!input.rest().empty() && html.size() < 4096) {
    html.append(input.text());
    html.append(kBlocks[input.byte() % std::size(kBlocks)]);
  }

  parvane::InlinerOptions options;
  options.loadRemoteStylesheets = false;
  options.keepStyleTags = (flags & 1) != 0;
  options.keepAtRules = (flags & 2) != 0;
  options.keepUninlinable = (flags & 4) != 0;
  options.resolveNesting = (flags & 8) != 0;
  options.minifyCss = (flags & 16) != 0;
  options.invalidStyleAttributes = parvane::InvalidStyleAttributes::Keep;
  options.maxTreeNodesPerInputByte = 16;

  // Without code blocks: keepAttributeOrder moves attributes and nothing else.
  parvane::Result<std::string> classFirst = parvane::Inliner(options).inlineDocument(html);
  parvane::InlinerOptions ordered = options;
  ordered.keepAttributeOrder = true;
  parvane::Result<std::string> sourceOrder = parvane::Inliner(ordered).inlineDocument(html);
  if (classFirst.ok() != sourceOrder.ok()) std::abort();
  if (classFirst.ok()) {
    std::string a = classFirst.value();
    std::string b = sourceOrder.value();
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    if (a != b) std::abort();
  }

  options.codeBlocks = allPresets();
  parvane::Result<std::string> kept = parvane::Inliner(options).inlineDocument(html);
  if (!kept.ok()) return 0;
  std::string lowered = kept.value();
  std::string loweredInput = html;
  for (std::string* text : {&lowered, &loweredInput}) {
    for (char& c : *text) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  }
  if (loweredInput.find("pvcb") == std::string::npos && lowered.find("pvcb") != std::string::npos) {
    std::abort();
  }
  // A block in plain text before any markup stays in the body, so it comes out at least once,
  // read as the parser reads every input: bytes that are not UTF-8 become U+FFFD, and CR LF and
  // lone CR become LF.
  std::size_t markup = html.find_first_of("<&>");
  std::string lead = parvane::utf8Lossy(html.substr(0, markup));
  std::string normalized;
  for (std::size_t i = 0; i < lead.size(); ++i) {
    if (lead[i] == '\r' && i + 1 < lead.size() && lead[i + 1] == '\n') continue;
    normalized.push_back(lead[i] == '\r' ? '\n' : lead[i]);
  }
  for (const std::string& block :
       parvane::test_blocks::codeBlocksIn(normalized, options.codeBlocks)) {
    if (kept.value().find(block) == std::string::npos) std::abort();
  }
  return 0;
}
