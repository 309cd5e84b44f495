#include "parvane/code_blocks.h"

namespace parvane {

std::optional<std::vector<CodeBlockDelimiters>> codeBlockPreset(std::string_view name) {
  // Where two starts share a prefix, the longer one wins at the same position, so the
  // triple-stash `{{{ }}}` of Handlebars is one block and not `{{` followed by `{`.
  if (name == "handlebars") return {{{"{{{", "}}}"}, {"{{", "}}"}}};
  if (name == "liquid") return {{{"{%", "%}"}, {"{{", "}}"}}};
  if (name == "ejs") return {{{"<%", "%>"}}};
  if (name == "php") return {{{"<?php", "?>"}, {"<?=", "?>"}}};
  return std::nullopt;
}

}  // namespace parvane
