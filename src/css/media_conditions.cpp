/*
 * Compares media query lists by parsing their text into a small model. readList drops comments,
 * lowers case and splits at top-level commas; readQuery turns each piece into a media type and
 * features, or marks it opaque when its form is not understood. The two public functions then
 * reason over these queries: a list matches when one of its queries does, and a query when its
 * type and all its features do. An answer of false means only that the text does not prove the
 * match.
 */
#include "css/media_conditions.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

#include "base/ascii_case.h"

namespace parvane::css {
namespace {

struct Feature {
  std::string text;  // lower case, without white space
  // For a width bounded in pixels: the name ("max-width") and the bound.
  std::string_view bounded;
  double pixels = 0;
};

struct Query {
  std::string text;  // the words, lower case, one space apart
  std::string type;  // "" for none
  std::vector<Feature> features;
  // Negated, or in a form read only as text ("or", nested conditions, stray words).
  bool opaque = false;
};

constexpr std::string_view kBoundedWidths[] = {"max-width", "min-width", "max-device-width",
                                               "min-device-width"};

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// The text lower-cased, its comments dropped.
std::string withoutComments(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A comment becomes a space so that the words on either side stay apart; an unclosed one drops
    // the rest of the text.
    if (text.compare(i, 2, "/*") == 0) {
      std::size_t end = text.find("*/", i + 2);
      if (end == std::string_view::npos) break;
      i = end + 1;
      out.push_back(' ');
      continue;
    }
    out.push_back(toAsciiLower(text[i]));
  }
  return out;
}

Feature readFeature(std::string_view inner) {
  Feature feature;
  for (char c : inner) {
    if (!isSpace(c)) feature.text.push_back(c);
  }
  std::string_view text = feature.text;
  std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || !text.ends_with("px")) return feature;
  std::string_view name = text.substr(0, colon);
  // The 3 counts the colon and "px": "max-width:480px" has 15 characters with the colon at 9, so
  // 15 - 9 - 3 = 3 characters, "480". The "px" ending puts the colon before it, so the length
  // cannot wrap.
  std::string_view number = text.substr(colon + 1, text.size() - colon - 3);
  const auto* known = std::find(std::begin(kBoundedWidths), std::end(kBoundedWidths), name);
  if (known == std::end(kBoundedWidths) || number.empty()) return feature;
  double pixels = 0;
  auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), pixels);
  // The number must be used up entirely; a value such as "calc(1px+2px" stays comparable only as
  // text.
  if (error != std::errc() || end != number.data() + number.size()) return feature;
  // This view points into the constant table, not into feature.text, so it stays valid when the
  // Feature is moved.
  feature.bounded = *known;
  feature.pixels = pixels;
  return feature;
}

Query readQuery(std::string_view text) {
  Query query;
  bool first = true;
  bool expectFeature = false;  // after "and"
  std::size_t i = 0;
  while (i < text.size()) {
    if (isSpace(text[i])) {
      ++i;
      continue;
    }
    if (text[i] == '(') {
      int depth = 0;
      std::size_t start = i;
      for (; i < text.size(); ++i) {
        if (text[i] == '(') ++depth;
        if (text[i] == ')' && --depth == 0) break;
      }
      std::string_view inner = text.substr(start + 1, i - start - 1);
      if (inner.find('(') != std::string_view::npos) query.opaque = true;
      // A feature must open the query or follow "and", so "screen (color)" is opaque.
      if (!first && !expectFeature) query.opaque = true;
      query.features.push_back(readFeature(inner));
      if (!query.text.empty()) query.text.push_back(' ');
      query.text.append("(").append(query.features.back().text).append(")");
      ++i;
      first = false;
      expectFeature = false;
      continue;
    }
    std::size_t start = i;
    while (i < text.size() && !isSpace(text[i]) && text[i] != '(') ++i;
    std::string_view word = text.substr(start, i - start);
    if (!query.text.empty()) query.text.push_back(' ');
    query.text.append(word);
    if (word == "and" && !first && !expectFeature) {
      expectFeature = true;
    } else if (first && word == "only") {
      // "only" hides the query from old readers; it selects as the query without it.
    } else if (query.type.empty() && query.features.empty() && !expectFeature) {
      // "not" lands here as the type, but the opaque flag keeps that type from being used.
      query.type = word;
      if (word == "not") query.opaque = true;
    } else {
      query.opaque = true;
    }
    first = false;
  }
  if (expectFeature) query.opaque = true;
  return query;
}

std::vector<Query> readList(std::string_view list) {
  std::string text = withoutComments(list);
  std::vector<Query> queries;
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] == '(') ++depth;
    if (i < text.size() && text[i] == ')') --depth;
    // Running i up to text.size() closes the last piece. Commas inside parentheses do not split,
    // and even empty text gives one query.
    if (i == text.size() || (text[i] == ',' && depth == 0)) {
      queries.push_back(readQuery(std::string_view(text).substr(start, i - start)));
      start = i + 1;
    }
  }
  // An empty list matches everything, as "all" does.
  if (queries.size() == 1 && queries[0].text.empty()) queries[0].type = "all";
  return queries;
}

bool isScreenType(std::string_view type) {
  return type.empty() || type == "all" || type == "screen";
}

bool featureImplies(const Feature& a, const Feature& b) {
  if (a.text == b.text) return true;
  // Two features without a bound both hold an empty name and zero pixels, so without the first
  // test unrelated ones would imply each other.
  if (a.bounded.empty() || a.bounded != b.bounded) return false;
  // A tighter bound implies a looser one: max-width 480 implies 600, while min-width 600 implies
  // 480.
  return a.bounded.starts_with("max") ? a.pixels <= b.pixels : a.pixels >= b.pixels;
}

bool queryImplies(const Query& a, const Query& b) {
  if (a.opaque || b.opaque) return a.text == b.text;
  bool typeImplied = b.type.empty() || b.type == "all" ||
                     (b.type == "screen" ? isScreenType(a.type) : a.type == b.type);
  if (!typeImplied) return false;
  // Each feature that b asks for must follow from one in a. Extra features in a only narrow it
  // further, and a b without features asks for nothing.
  return std::all_of(b.features.begin(), b.features.end(), [&](const Feature& needed) {
    return std::any_of(a.features.begin(), a.features.end(),
                       [&](const Feature& given) { return featureImplies(given, needed); });
  });
}

}  // namespace

bool matchesEveryScreen(std::string_view mediaList) {
  std::vector<Query> queries = readList(mediaList);
  return std::any_of(queries.begin(), queries.end(), [](const Query& query) {
    return !query.opaque && query.features.empty() && isScreenType(query.type);
  });
}

bool mediaListImplies(std::string_view a, std::string_view b) {
  std::vector<Query> given = readList(a);
  std::vector<Query> needed = readList(b);
  // Each query of a must fit within a single query of b; several queries of b that cover it only
  // together are not recognised.
  return std::all_of(given.begin(), given.end(), [&](const Query& query) {
    return std::any_of(needed.begin(), needed.end(),
                       [&](const Query& other) { return queryImplies(query, other); });
  });
}

}  // namespace parvane::css
