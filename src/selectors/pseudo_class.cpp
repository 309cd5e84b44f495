/*
 * Maps the name of an argument-free pseudo-class to its enum value by a linear scan of a constant
 * table, or hands the name back in an error.
 */
#include "selectors/pseudo_class.h"

#include "selectors/attribute_test.h"

namespace parvane::selectors {
namespace {

struct PseudoClassName {
  std::string_view name;
  PseudoClass pseudoClass;
};

// parsePseudo looks here only after trying its own structural names, so :root or :first-child need
// no entry. A value added to PseudoClass but not to this table is rejected as unsupported.
constexpr PseudoClassName kPseudoClassNames[] = {
    {"any-link", PseudoClass::AnyLink},   {"link", PseudoClass::Link},
    {"visited", PseudoClass::Visited},    {"active", PseudoClass::Active},
    {"focus", PseudoClass::Focus},        {"hover", PseudoClass::Hover},
    {"enabled", PseudoClass::Enabled},    {"disabled", PseudoClass::Disabled},
    {"checked", PseudoClass::Checked},    {"indeterminate", PseudoClass::Indeterminate},
    {"required", PseudoClass::Required},  {"optional", PseudoClass::Optional},
    {"read-only", PseudoClass::ReadOnly}, {"read-write", PseudoClass::ReadWrite},
    {"default", PseudoClass::Default},    {"target", PseudoClass::Target},
    {"defined", PseudoClass::Defined},    {"placeholder-shown", PseudoClass::PlaceholderShown},
};

}  // namespace

std::variant<PseudoClass, SelectorParseError> parsePseudoClass(std::string_view name) {
  for (const PseudoClassName& entry : kPseudoClassNames) {
    if (equalsAsciiCaseInsensitive(name, entry.name)) return entry.pseudoClass;
  }
  return parseError(SelectorParseErrorKind::UnsupportedPseudoClass, name);
}

}  // namespace parvane::selectors
