#pragma once

#include <stop_token>
#include <string>
#include <string_view>

#include "html/parse_mode.h"
#include "inline/code_blocks/code_block_placeholders.h"

namespace parvane {

// `html` with each code block replaced by a placeholder of the form its place needs: a token in
// tags, attribute values, raw text, comments and body text; a comment in table context and
// outside the body, where the tree builder would move text elsewhere; in `<style>` text and
// `style` attributes, the form the CSS around it needs.
// A requested stop ends the shielding early; the caller asks the token.
std::string shieldHtmlCodeBlocks(std::string_view html, ParseMode mode, PlaceholderTable& table,
                                 std::stop_token stop = {});

// `css`, a style sheet, with each code block replaced by a placeholder.
std::string shieldCssCodeBlocks(std::string_view css, PlaceholderTable& table);

}  // namespace parvane
