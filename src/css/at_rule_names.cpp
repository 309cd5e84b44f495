/*
 * Joins the names into one lowercase string and scans it linearly, first for the whole name, then
 * for what follows a vendor prefix.
 */
#include "css/at_rule_names.h"

#include "base/ascii_case.h"

namespace parvane::css {
namespace {

bool listedAsWritten(std::string_view listed, std::string_view name) {
  for (std::size_t start = 0; start < listed.size();) {
    // The constructor ends every name with a space, so this finds one; npos + 1 would wrap start
    // to 0 and loop forever.
    std::size_t end = listed.find(' ', start);
    if (equalsIgnoringAsciiCase(name, listed.substr(start, end - start))) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

AtRuleNames::AtRuleNames(std::span<const std::string> names) {
  for (const std::string& name : names) {
    for (char c : name) text_.push_back(toAsciiLower(c));
    text_.push_back(' ');
  }
}

bool AtRuleNames::lists(std::string_view name) const {
  if (text_.empty() || listedAsWritten(text_, name)) return true;
  // "-webkit-keyframes": the prefix is a dash, a vendor's name and a dash.
  if (name.size() < 3 || name[0] != '-' || name[1] == '-') return false;
  // In "-webkit-keyframes" this dash is at 7, so "keyframes" is looked up.
  std::size_t dash = name.find('-', 1);
  return dash != std::string_view::npos && listedAsWritten(text_, name.substr(dash + 1));
}

}  // namespace parvane::css
