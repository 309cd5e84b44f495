#pragma once

namespace parvane {

// What an HTML input is: a complete document, or a fragment parsed as the content of a nameless
// HTML element.
enum class ParseMode { WholeDocument, Fragment };

}  // namespace parvane
