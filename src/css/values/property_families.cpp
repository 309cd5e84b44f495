/*
 * Decides whether two CSS properties can set the same thing, so that declaring one may affect the
 * other. Each name is looked up in the generated family table and expanded to its longhands, and
 * the two sets are compared pair by pair. A pair matches when the longhands are the same, or when
 * they share a logical group and just one of them is flow-relative. Names absent from the table
 * are compared by their prefix instead.
 */
#include "css/values/property_families.h"

#include <algorithm>
#include <utility>

#include "base/ascii_case.h"

namespace parvane::css {
namespace {

struct PropertyFamily {
  std::string_view name;
  std::string_view longhands;  // empty for a longhand
  std::string_view group;      // its logical property group, if any
};

#include "css/values/generated_property_families.inc"

// Whether `name` sorts before the lower-case `entry`, compared ASCII case-insensitively.
bool sortsBefore(std::string_view name, std::string_view entry) {
  std::size_t common = std::min(name.size(), entry.size());
  for (std::size_t i = 0; i < common; ++i) {
    char c = toAsciiLower(name[i]);
    if (c != entry[i]) return c < entry[i];
  }
  return name.size() < entry.size();
}

const PropertyFamily* familyOf(std::string_view name) {
  const PropertyFamily* begin = std::begin(kPropertyFamilies);
  const PropertyFamily* end = std::end(kPropertyFamilies);
  // Binary search for the first entry not before `name`; it relies on the table being sorted in
  // the order sortsBefore defines. The entry found may be merely the next one, so its name is
  // compared afterwards.
  const PropertyFamily* at = std::partition_point(
      begin, end, [&](const PropertyFamily& family) { return sortsBefore(family.name, name); });
  if (at == end || !equalsAsciiCaseInsensitive(at->name, name)) return nullptr;
  return at;
}

// Calls visit on each space-separated longhand and stops at the first that returns true. A
// longhand has an empty list and stands for itself.
template <class Visit>
bool anyLonghand(const PropertyFamily& family, Visit visit) {
  if (family.longhands.empty()) return visit(family.name);
  std::string_view rest = family.longhands;
  while (!rest.empty()) {
    std::size_t space = rest.find(' ');
    if (visit(rest.substr(0, space))) return true;
    rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
  }
  return false;
}

// A flow-relative longhand: one whose name speaks of the inline or block axis or of a start or
// an end ("margin-inline-start", "inline-size", "border-start-end-radius").
bool isFlowRelative(std::string_view name) {
  while (!name.empty()) {
    std::size_t dash = name.find('-');
    std::string_view part = name.substr(0, dash);
    if (part == "inline" || part == "block" || part == "start" || part == "end") return true;
    name = dash == std::string_view::npos ? std::string_view() : name.substr(dash + 1);
  }
  return false;
}

std::string_view groupOf(std::string_view longhand) {
  const PropertyFamily* family = familyOf(longhand);
  return family ? family->group : std::string_view();
}

bool namesOverlap(std::string_view a, std::string_view b) {
  // With the shorter name in `a`, the match must end at a dash: "foo" overlaps "foo-bar" but not
  // "foobar".
  if (a.size() > b.size()) std::swap(a, b);
  if (!equalsAsciiCaseInsensitive(b.substr(0, a.size()), a)) return false;
  return b.size() == a.size() || b[a.size()] == '-';
}

}  // namespace

bool propertiesOverlap(std::string_view a, std::string_view b) {
  // Custom property names are case-sensitive and have no longhands, so only an exact match counts.
  if (a.starts_with("--") || b.starts_with("--")) return a == b;
  if (equalsAsciiCaseInsensitive(a, b)) return true;
  const PropertyFamily* first = familyOf(a);
  const PropertyFamily* second = familyOf(b);
  if (!first || !second) return namesOverlap(a, b);
  return anyLonghand(*first, [&](std::string_view x) {
    std::string_view xGroup;
    bool xGroupRead = false;
    return anyLonghand(*second, [&](std::string_view y) {
      if (x == y) return true;
      std::string_view yGroup = groupOf(y);
      // Two longhands without a group must not count as sharing one.
      if (yGroup.empty()) return false;
      // The group of x is looked up at most once, and only when some y has a group to compare
      // with.
      if (!xGroupRead) {
        xGroup = groupOf(x);
        xGroupRead = true;
      }
      // The writing mode is not known here, so a flow-relative longhand overlaps every physical
      // one in its group. Two physical or two flow-relative longhands with different names do not
      // overlap.
      return xGroup == yGroup && isFlowRelative(x) != isFlowRelative(y);
    });
  });
}

}  // namespace parvane::css
