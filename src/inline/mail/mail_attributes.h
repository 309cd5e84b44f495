#pragma once

#include <string>
#include <string_view>

#include "html/dom/node.h"

namespace parvane {

// Writes the presentational attributes that mail clients without CSS support (Outlook's Word
// engine above all) read in place of styles, from the declarations of the element's style
// attribute `styleValue` as it is written:
// - width and height on img, table, td and th, from width and height in px (as the bare number)
//   or in %;
// - bgcolor on table, thead, tbody, tfoot, tr, td and th, from a background-color, or a
//   background's colour, that is a hex colour of 3 or 6 digits or a named colour;
// - align from text-align (left, right, center, justify) and valign from vertical-align (top,
//   middle, bottom, baseline) on thead, tbody, tfoot, tr, td and th. A table's align places the
//   table itself rather than its text, so a table gets none.
// Where the declarations set a property more than once, the one a browser applies counts. An
// attribute the element already has is never written over.
void writeMailAttributes(std::string& out, const ElementData& element, std::string_view styleValue);

}  // namespace parvane
