#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/ascii_case.h"
#include "base/atoms.h"
#include "html/dom/node.h"
#include "html/tokenizer/tokenizer.h"
#include "html/tree/signature_counts.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace parvane {

enum class InsertionMode : std::uint8_t {
  Initial,
  BeforeHtml,
  BeforeHead,
  InHead,
  InHeadNoscript,
  AfterHead,
  InBody,
  Text,
  InTable,
  InTableText,
  InCaption,
  InColumnGroup,
  InTableBody,
  InRow,
  InCell,
  InTemplate,
  AfterBody,
  InFrameset,
  AfterFrameset,
  AfterAfterBody,
  AfterAfterFrameset,
};

// Element names as switchable values: the static atom's index, or `count` for any other name.
using Tag = detail::StaticAtomIndex;
inline Tag tagOf(Atom name) {
  const AtomEntry* entry = name.entry();
  const AtomEntry* first = detail::kStaticAtoms;
  if (entry < first || entry >= first + static_cast<std::size_t>(Tag::count)) return Tag::count;
  return static_cast<Tag>(entry - first);
}

// A chunk of character data handed to the sink, which merges it into a Text node.
struct TextChunk {
  std::string_view text;
};

// What the sink learns about an element beyond its name and attributes.
struct ElementFlags {
  bool isTemplate = false;
  bool isAnnotationXmlIntegrationPoint = false;
};

// A token as the tree construction stage handles it: the tokenizer's token plus the interned
// tag name.
struct TreeToken {
  TokenType type = TokenType::EndOfFile;
  std::string_view text;
  const TagToken* tag = nullptr;
  const DoctypeToken* doctype = nullptr;
  Atom name;
  Tag tagId = Tag::count;

  bool isEnd(Tag t) const { return type == TokenType::EndTag && tagId == t; }
};

// A start tag without attributes that the tree builder makes up, e.g. the implied head element.
inline TreeToken syntheticStartTag(Atom name) {
  static const TagToken kNoAttributes;
  TreeToken token;
  token.type = TokenType::StartTag;
  token.tag = &kNoAttributes;
  token.name = name;
  token.tagId = tagOf(name);
  return token;
}

struct OpenElement {
  NodeId node = kNoNode;
  Atom ns;
  Atom local;
  // Kept here rather than asked of the sink: the sink does not track integration points.
  bool htmlIntegrationPoint = false;
  // SVG and MathML elements: the tag name as the tokenizer gave it, before case adjustment.
  Atom lowercaseLocal;

  bool isHtml(Tag t) const { return ns == ns::html && tagOf(local) == t; }
};

inline OpenElement htmlOpenElement(NodeId node, Atom local) {
  OpenElement element;
  element.node = node;
  element.ns = ns::html;
  element.local = local;
  return element;
}

// An entry of the list of active formatting elements: an element with the name and attributes of
// the token that made it (to recreate it), or a marker (node none).
struct FormattingEntry {
  NodeId node = kNoNode;
  Atom local;
  std::span<const ElementAttribute> attributes;  // stored by the sink with the element
  // Equal for equal names and attribute sets: a cheap first test for the Noah's Ark clause.
  std::uint64_t signature = 0;

  bool isMarker() const { return node == kNoNode; }
};

enum class Scope : std::uint8_t { Default, ListItem, Button, Table };
inline constexpr std::size_t kScopes = 4;

// The names a thread's tree builders met lately, by a hash of their text. A static name's entry
// holds for every document, so that a document finds the common tag and attribute names without
// asking the atom table; any other name's holds only for the document that interned it.
struct RecentNames {
  struct Entry {
    std::string_view text;
    Atom atom;
    std::uint64_t document = 0;  // 0 for a static name
  };
  Entry entries[256] = {};
  // Numbers the documents built on the thread.
  std::uint64_t documents = 0;
};
RecentNames& threadRecentNames();

class DocumentSink;

// The WHATWG HTML tree construction stage. It builds the tree only through the sink's operations;
// the open-element stack and every list are vectors, so no step recurses per nesting level.
class TreeBuilder {
 public:
  TreeBuilder(DocumentSink& sink, Tokenizer& tokenizer)
      : sink_(sink),
        tokenizer_(tokenizer),
        recentNames_(threadRecentNames()),
        documentNumber_(++recentNames_.documents) {
    // Room for what a typical document needs, so that the lists do not grow from nothing.
    stack_.reserve(64);
    marks_.reserve(64);
    activeFormatting_.reserve(16);
    attributeBuffer_.reserve(16);
  }

  // Sets up the fragment parsing algorithm for a context element already created by the caller;
  // `root` is the html element that receives the fragment's nodes.
  void startFragment(OpenElement context, NodeId root);

  // Feeds every token of the input through tree construction.
  void run();

 private:
  void processToken(TreeToken& token);
  void processUsingMode(InsertionMode mode, TreeToken& token);
  bool useForeignContentRules(const TreeToken& token) const;

  // Insertion modes (insertion_modes/*.cpp).
  void initial(TreeToken& token);
  void beforeHtml(TreeToken& token);
  void beforeHead(TreeToken& token);
  void inHead(TreeToken& token);
  void inHeadNoscript(TreeToken& token);
  void afterHead(TreeToken& token);
  void inBody(TreeToken& token);
  void inBodyStartTag(TreeToken& token);
  void inBodyEndTag(TreeToken& token);
  void inBodyCharacters(TreeToken& token);
  void inBodyAnyOtherEndTag(const TreeToken& token);
  void inBodyEndOfFile(TreeToken& token);
  void text(TreeToken& token);
  void inTable(TreeToken& token);
  void inTableText(TreeToken& token);
  void inTableAnythingElse(TreeToken& token);
  void inCaption(TreeToken& token);
  void inColumnGroup(TreeToken& token);
  void inTableBody(TreeToken& token);
  void inRow(TreeToken& token);
  void inCell(TreeToken& token);
  void inTemplate(TreeToken& token);
  void afterBody(TreeToken& token);
  bool processLeadingWhitespaceInBody(TreeToken& token);
  void inFrameset(TreeToken& token);
  void afterFrameset(TreeToken& token);
  void afterAfterBody(TreeToken& token);
  void afterAfterFrameset(TreeToken& token);
  void foreignContent(TreeToken& token);
  void foreignContentEndTag(TreeToken& token);

  // Shared pieces of several modes.
  void parseGenericText(TreeToken& token, TokenizerState state);
  void closeCell();
  void closePElement();
  void clearStackBackTo(std::initializer_list<Tag> names);
  void resetInsertionMode();
  void stopParsing();

  // Interns through the sink, remembering recent names: tag and attribute names repeat a lot.
  Atom internName(std::string_view name);

  // Creating and inserting nodes (tree_builder_insertion.cpp).
  // The end of `parent`; or, when foster parenting, just before `fosterTable` if the table has
  // a parent, else the end of `fosterPrevious` (the element below the table on the stack).
  struct InsertionLocation {
    NodeId parent = kNoNode;
    NodeId fosterTable = kNoNode;
    NodeId fosterPrevious = kNoNode;
  };
  InsertionLocation appropriatePlace(NodeId overrideTarget = kNoNode) const;
  NodeId createElementForToken(const TreeToken& token, Atom ns);
  // The token's attributes with their adjusted names, valid until the next call; their values are
  // views into the token.
  std::span<const ElementAttribute> attributesFor(const TreeToken& token, Atom ns);
  NodeId insertElement(const TreeToken& token, Atom ns);
  NodeId insertHtmlElement(const TreeToken& token) { return insertElement(token, ns::html); }
  void insertForeignElement(TreeToken& token, Atom ns);
  void insertAt(const InsertionLocation& where, NodeId node);
  void insertCharacters(std::string_view text);
  bool insertLeadingWhitespace(TreeToken& token);
  void insertComment(std::string_view text, NodeId parent = kNoNode);
  // Takes the entry's fields one by one: an entry built on the caller's stack and copied here
  // would be read back in wider pieces than it was written in, which stalls store forwarding.
  void pushOpenElement(NodeId node, Atom ns, Atom local, bool htmlIntegrationPoint,
                       Atom lowercaseLocal);
  void pushOpenElement(const OpenElement& element) {
    pushOpenElement(element.node, element.ns, element.local, element.htmlIntegrationPoint,
                    element.lowercaseLocal);
  }
  void popOpenElement();
  void popUntil(Tag htmlName);
  void popUntilNode(NodeId node);
  void removeOpenElement(std::size_t index);
  void replaceOpenElement(std::size_t index, OpenElement element);
  void insertOpenElement(std::size_t index, OpenElement element);
  const OpenElement& currentNode() const { return stack_.back(); }
  const OpenElement& adjustedCurrentNode() const;
  bool currentIs(Tag htmlName) const { return !stack_.empty() && currentNode().isHtml(htmlName); }
  bool hasInScope(Tag htmlName, Scope scope) const;
  bool hasNodeInScope(NodeId node, Scope scope) const;
  bool hasAnyInScope(std::initializer_list<Tag> names, Scope scope) const;
  bool isOnStack(NodeId node) const { return node < onStack_.size() && onStack_[node] != 0; }
  // Keeping the stack marks (below) while the stack changes.
  void markStackFrom(std::size_t index);
  void unmarkStackFrom(std::size_t index);
  bool hasOnStack(Tag htmlName) const;
  // The position of the topmost open HTML element with this local name, 0 when none is open.
  std::uint32_t topmostOf(Atom htmlName) const;
  std::size_t stackIndexOf(NodeId node) const;
  void generateImpliedEndTags(Tag except = Tag::count);
  void generateAllImpliedEndTagsThoroughly();

  // Mirroring the selected option into a select's selectedcontent (tree_builder_select.cpp).
  struct SelectState {
    bool multiple = false;
    NodeId selectedOption = kNoNode;
    bool chosenBySelectedAttribute = false;
    NodeId selectedContent = kNoNode;
  };
  void noteSelectContentInserted(const TreeToken& token, NodeId node);
  void optionPopped(std::size_t stackIndex);
  NodeId nearestSelectForOption(std::size_t parentIndex, NodeId* optgroup) const;

  // The list of active formatting elements (tree_builder_formatting.cpp).
  void pushFormattingElement(const TreeToken& token, NodeId node);
  void pushFormattingMarker() { activeFormatting_.push_back(FormattingEntry{}); }
  void eraseFormattingEntry(std::size_t index);
  void clearFormattingToLastMarker();
  void reconstructActiveFormattingElements();
  std::size_t formattingIndexOf(NodeId node) const;
  bool adoptionAgency(const TreeToken& token);

  DocumentSink& sink_;
  Tokenizer& tokenizer_;
  InsertionMode mode_ = InsertionMode::Initial;
  InsertionMode originalMode_ = InsertionMode::Initial;
  std::vector<InsertionMode> templateModes_;
  std::vector<OpenElement> stack_;
  // What makes the scope questions lookups rather than walks down the stack, which a document
  // asking them under thousands of open elements made quadratic. Positions are one more than
  // the stack index, 0 for none.
  struct StackMarks {
    // By Scope: the topmost element at or below this one that bounds that scope.
    std::array<std::uint32_t, kScopes> boundary;
    // The topmost special element at or below this one.
    std::uint32_t special;
    // The next open HTML element below this one with the same local name.
    std::uint32_t belowSameName;
  };
  // The topmost open HTML element with the element's local name, which must be an HTML one's.
  std::uint32_t& topmostSlot(const OpenElement& element);
  std::vector<StackMarks> marks_;  // one per open element
  // By Tag, and by local name for the names that are no Tag: the topmost open HTML element with
  // that name.
  std::array<std::uint32_t, static_cast<std::size_t>(Tag::count)> topmostOfTag_ = {};
  std::unordered_map<Atom, std::uint32_t> topmostOfOtherName_;
  std::vector<std::uint8_t> onStack_;  // by NodeId: 1 while the element is on the stack
  std::unordered_map<Atom, std::uint32_t> foreignNameCounts_;  // by lowercased tag name
  std::vector<FormattingEntry> activeFormatting_;
  SignatureCounts signatureCounts_;                // over the whole list
  std::vector<ElementAttribute> attributeBuffer_;  // what attributesFor returns, reused
  NodeId headElement_ = kNoNode;
  NodeId formElement_ = kNoNode;
  bool framesetOk_ = true;
  bool fosterParenting_ = false;
  bool skipNextLineFeed_ = false;
  bool stopped_ = false;
  bool fragmentCase_ = false;
  bool quirksMode_ = false;
  OpenElement context_;
  RecentNames& recentNames_;
  std::uint64_t documentNumber_;
  std::unordered_map<NodeId, SelectState> selects_;
  std::vector<NodeId> disabledOptgroups_;
  std::string pendingTableText_;
  bool pendingTableTextHasNonWhitespace_ = false;
};

// The standard's "special" category of elements.
bool isSpecialElement(const OpenElement& element);
// The MathML mi, mo, mn, ms and mtext elements.
inline bool isMathmlTextIntegrationPoint(const OpenElement& element) {
  if (element.ns != ns::mathml) return false;
  Tag t = tagOf(element.local);
  return t == Tag::mi || t == Tag::mo || t == Tag::mn || t == Tag::ms || t == Tag::mtext;
}
inline bool isHtmlWhitespace(char c) {
  return c == ' ' || c == '\n' || c == '\t' || c == '\f' || c == '\r';
}
// The length in bytes of the first character of non-empty UTF-8 text.
inline std::size_t firstCharacterLength(std::string_view text) {
  std::size_t n = 1;
  while (n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) ++n;
  return n;
}
// The length of the leading run of tab, LF, FF, CR and space characters. The indentation between
// the tags of a table is such a run, often dozens of bytes long, so it is measured sixteen bytes
// at a time where SSE2 is there.
inline std::size_t leadingWhitespace(std::string_view text) {
  std::size_t n = 0;
#if defined(__SSE2__)
  const __m128i space = _mm_set1_epi8(' ');
  const __m128i tab = _mm_set1_epi8('\t');
  const __m128i lineFeed = _mm_set1_epi8('\n');
  const __m128i formFeed = _mm_set1_epi8('\f');
  const __m128i carriageReturn = _mm_set1_epi8('\r');
  for (; n + 16 <= text.size(); n += 16) {
    __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + n));
    __m128i white = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(chunk, space), _mm_cmpeq_epi8(chunk, lineFeed)),
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, tab), _mm_cmpeq_epi8(chunk, formFeed)),
                     _mm_cmpeq_epi8(chunk, carriageReturn)));
    unsigned other = ~static_cast<unsigned>(_mm_movemask_epi8(white)) & 0xFFFF;
    if (other != 0) return n + static_cast<std::size_t>(std::countr_zero(other));
  }
#endif
  while (n < text.size() && isHtmlWhitespace(text[n])) ++n;
  return n;
}

}  // namespace parvane
