#pragma once

#include <cstddef>
#include <span>
#include <stop_token>
#include <string_view>
#include <vector>

#include "html/dom/document.h"
#include "html/parse_mode.h"

namespace parvane {

class TreeObserver;

// Whether the caller keeps the input alive and unchanged, at the same address, for as long as
// the Document lives. If so, the document views the texts and attribute values that stand in the
// input as written instead of copying them.
enum class InputLifetime { EndsWithParse, OutlivesDocument };

// Parses UTF-8 HTML into a Document with room for `capacity` nodes. Never fails: malformed
// markup is repaired as the WHATWG HTML standard prescribes. Parsing stops early, with the
// document marked as over its limit, once the tree holds more than `nodeLimit` nodes: the
// standard's repair of misnested formatting elements can make a tree quadratic in its input.
// `observer`, when given, learns of every element as it is made. Parsing also stops, leaving an
// unfinished document, once `stop` is requested.
Document parseHtml(std::string_view input, std::size_t capacity, ParseMode mode,
                   std::size_t nodeLimit = Document::kNoNodeLimit,
                   InputLifetime lifetime = InputLifetime::EndsWithParse,
                   AttributeOrder order = AttributeOrder::ClassFirst,
                   TreeObserver* observer = nullptr, std::stop_token stop = {});

// Parses a fragment as the content of a context element named `contextLocalName` in the
// namespace `contextNamespace`, one of the ns:: atoms. Node 2 is the context element and node 3 the
// html root, both detached; the fragment's nodes end up as the children of the Document node.
Document parseHtmlFragment(std::string_view input, std::size_t capacity, Atom contextNamespace,
                           std::string_view contextLocalName,
                           std::size_t nodeLimit = Document::kNoNodeLimit,
                           InputLifetime lifetime = InputLifetime::EndsWithParse,
                           AttributeOrder order = AttributeOrder::ClassFirst,
                           TreeObserver* observer = nullptr, std::stop_token stop = {});

}  // namespace parvane
