/*
 * Classifies a class attribute's value, building a 64-bit filter from name hashes unless it is one
 * bare name, and finds attributes by local name.
 */
#include "html/dom/node.h"

#include <algorithm>

namespace parvane {

std::uint64_t classNameHash(std::string_view name) {
  // FNV-1a followed by a murmur-style finalizer so that both 32-bit halves are well mixed.
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  // Unsigned, so that bytes from 0x80 up are not sign-extended into the hash.
  for (unsigned char c : name) {
    hash ^= c;
    hash *= 0x100000001b3ULL;
  }
  hash ^= hash >> 33;
  hash *= 0xff51afd7ed558ccdULL;
  hash ^= hash >> 33;
  hash *= 0xc4ceb9fe1a85ec53ULL;
  hash ^= hash >> 33;
  return hash;
}

ClassValue ClassValue::fromAttributeValue(std::string_view value) {
  ClassValue result;
  std::string_view text = value;
  std::size_t firstStart = 0;
  while (firstStart < text.size() && isAsciiWhitespace(text[firstStart])) ++firstStart;
  std::size_t firstEnd = firstStart;
  while (firstEnd < text.size() && !isAsciiWhitespace(text[firstEnd])) ++firstEnd;
  // Single is exactly one name, its filter left 0; " a " is Multiple, and so is an empty value,
  // with no bits set.
  if (firstStart == 0 && firstEnd == text.size() && !text.empty()) {
    result.kind = Kind::Single;
    return result;
  }
  result.kind = Kind::Multiple;
  std::size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && isAsciiWhitespace(text[pos])) ++pos;
    std::size_t end = pos;
    while (end < text.size() && !isAsciiWhitespace(text[end])) ++end;
    // After trailing whitespace `end` equals `pos`, and hashing that empty name would set needless
    // bits.
    if (end > pos) result.filter |= classNameFilterBits(text.substr(pos, end - pos));
    pos = end;
  }
  return result;
}

// Skips the class attribute stored ahead of the list; null means absent, while an empty value
// still gives a pointer.
const std::string_view* ElementData::attribute(Atom localName) const {
  for (const ElementAttribute& a : attributes) {
    if (a.name.local == localName && a.name.ns == ns::none && a.name.prefix.isNull())
      return &a.value;
  }
  return nullptr;
}

}  // namespace parvane
