/*
 * Answers a membership question about a fixed set of attribute names by binary search in a table
 * laid out at compile time.
 */
#include "selectors/legacy_case_insensitive_attributes.h"

#include <algorithm>
#include <iterator>

namespace parvane::selectors {

namespace {

// The list of the WHATWG HTML standard's "Case-sensitivity of selectors" section, sorted.
constexpr std::string_view kNames[] = {
    "accept",     "accept-charset", "align",     "alink",    "axis",     "bgcolor", "charset",
    "checked",    "clear",          "codetype",  "color",    "compact",  "declare", "defer",
    "dir",        "direction",      "disabled",  "enctype",  "face",     "frame",   "hreflang",
    "http-equiv", "lang",           "language",  "link",     "media",    "method",  "multiple",
    "nohref",     "noresize",       "noshade",   "nowrap",   "readonly", "rel",     "rev",
    "rules",      "scope",          "scrolling", "selected", "shape",    "target",  "text",
    "type",       "valign",         "valuetype", "vlink"};
// binary_search needs ascending order, so a name put in the wrong place stops the build instead of
// being missed at run time.
static_assert(std::is_sorted(std::begin(kNames), std::end(kNames)));

}  // namespace

// The comparison is exact, so "TYPE" is not found; parseAttribute lowercases the name first.
bool isLegacyCaseInsensitiveAttribute(std::string_view lowercaseName) {
  return std::binary_search(std::begin(kNames), std::end(kNames), lowercaseName);
}

}  // namespace parvane::selectors
