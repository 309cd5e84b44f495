// The list of active formatting elements and the adoption agency algorithm.
#include "html/tree/document_sink.h"
#include "html/tree/tree_builder.h"

namespace parvane {

namespace {

// Compares without regard to order: {class=x, id=y} equals {id=y, class=x}. With equal sizes,
// searching in one direction is enough provided neither list repeats a name.
bool sameAttributes(std::span<const ElementAttribute> a, std::span<const ElementAttribute> b) {
  if (a.size() != b.size()) return false;
  for (const ElementAttribute& attribute : a) {
    bool found = false;
    for (const ElementAttribute& other : b) {
      if (other.name == attribute.name) {
        // A matching name settles this attribute whether or not the values agree, so the inner
        // search ends here.
        found = other.value == attribute.value;
        break;
      }
    }
    if (!found) return false;
  }
  return true;
}

// Independent of attribute order, like the comparison it stands in for.
std::uint64_t formattingSignature(Atom local, std::span<const ElementAttribute> attributes) {
  // Entries that compare equal must get equal signatures, since pushFormattingElement skips its
  // scan on a low count. A collision between different entries costs just a needless scan, because
  // the entries are then compared in full.
  std::uint64_t signature = std::hash<Atom>{}(local);
  for (const ElementAttribute& attribute : attributes) {
    std::uint64_t h = std::hash<std::string_view>{}(attribute.value);
    h ^= std::hash<Atom>{}(attribute.name.local) * 0x9E3779B97F4A7C15ULL;
    h ^= std::hash<Atom>{}(attribute.name.ns) * 0xC2B2AE3D27D4EB4FULL;
    // Addition makes the order of attributes irrelevant, and unsigned overflow simply wraps.
    signature += h * 0xFF51AFD7ED558CCDULL;
  }
  return signature;
}

}  // namespace

// The answer may depend on nothing but namespace and local name, because the open element stack
// works it out once per static HTML name and reuses it. The namespace matters: title is special in
// HTML and in SVG, but not in MathML.
bool isSpecialElement(const OpenElement& element) {
  Tag t = tagOf(element.local);
  if (element.ns == ns::html) {
    switch (t) {
      case Tag::address:
      case Tag::applet:
      case Tag::area:
      case Tag::article:
      case Tag::aside:
      case Tag::base:
      case Tag::basefont:
      case Tag::bgsound:
      case Tag::blockquote:
      case Tag::body:
      case Tag::br:
      case Tag::button:
      case Tag::caption:
      case Tag::center:
      case Tag::col:
      case Tag::colgroup:
      case Tag::dd:
      case Tag::details:
      case Tag::dir:
      case Tag::div:
      case Tag::dl:
      case Tag::dt:
      case Tag::embed:
      case Tag::fieldset:
      case Tag::figcaption:
      case Tag::figure:
      case Tag::footer:
      case Tag::form:
      case Tag::frame:
      case Tag::frameset:
      case Tag::h1:
      case Tag::h2:
      case Tag::h3:
      case Tag::h4:
      case Tag::h5:
      case Tag::h6:
      case Tag::head:
      case Tag::header:
      case Tag::hgroup:
      case Tag::hr:
      case Tag::html:
      case Tag::iframe:
      case Tag::img:
      case Tag::input:
      case Tag::keygen:
      case Tag::li:
      case Tag::link:
      case Tag::listing:
      case Tag::main:
      case Tag::marquee:
      case Tag::menu:
      case Tag::meta:
      case Tag::nav:
      case Tag::noembed:
      case Tag::noframes:
      case Tag::noscript:
      case Tag::object:
      case Tag::ol:
      case Tag::p:
      case Tag::param:
      case Tag::plaintext:
      case Tag::pre:
      case Tag::script:
      case Tag::search:
      case Tag::section:
      case Tag::select:
      case Tag::source:
      case Tag::style:
      case Tag::summary:
      case Tag::table:
      case Tag::tbody:
      case Tag::td:
      case Tag::template_:
      case Tag::textarea:
      case Tag::tfoot:
      case Tag::th:
      case Tag::thead:
      case Tag::title:
      case Tag::tr:
      case Tag::track:
      case Tag::ul:
      case Tag::wbr:
      case Tag::xmp:
        return true;
      default:
        return false;
    }
  }
  if (element.ns == ns::mathml) {
    return t == Tag::mi || t == Tag::mo || t == Tag::mn || t == Tag::ms || t == Tag::mtext ||
           t == Tag::annotation_xml;
  }
  if (element.ns == ns::svg) {
    return t == Tag::foreignObject || t == Tag::desc || t == Tag::title;
  }
  return false;
}

// Pushes with the Noah's Ark clause: at most three entries after the last marker may share a
// tag name and attributes; the earliest such entry makes way for the new one. The clause keeps
// that at most three, so the backward scan stops at the third match, and is skipped when the
// whole list holds fewer than three entries with the same signature.
void TreeBuilder::pushFormattingElement(const TreeToken& token, NodeId node) {
  FormattingEntry entry{node, token.name, sink_.storedAttributes(node)};
  entry.signature = formattingSignature(entry.local, entry.attributes);
  // The count covers the whole list, including entries below markers, so reaching three is a
  // reason to scan and not proof of three matches after the last marker.
  if (signatureCounts_[entry.signature] >= 3) {
    std::size_t matches = 0;
    for (std::size_t i = activeFormatting_.size(); i-- > 0;) {
      const FormattingEntry& existing = activeFormatting_[i];
      if (existing.isMarker()) break;
      // The cheap tests run first, and `matches` grows only when all of them hold. Scanning from
      // the end makes the third match the earliest one.
      if (existing.signature == entry.signature && existing.local == entry.local &&
          sameAttributes(existing.attributes, entry.attributes) && ++matches == 3) {
        eraseFormattingEntry(i);
        break;
      }
    }
  }
  ++signatureCounts_[entry.signature];
  activeFormatting_.push_back(std::move(entry));
}

// Keeps the signature counts in step with the list; markers are not counted. The count must drop
// before the erase, which invalidates `entry`. Later entries move down by one, so callers holding
// an index past this one have to adjust it.
void TreeBuilder::eraseFormattingEntry(std::size_t index) {
  FormattingEntry& entry = activeFormatting_[index];
  if (!entry.isMarker()) --signatureCounts_[entry.signature];
  activeFormatting_.erase(activeFormatting_.begin() + static_cast<std::ptrdiff_t>(index));
}

// Removes the marker as well, and empties the list when it has none.
void TreeBuilder::clearFormattingToLastMarker() {
  while (!activeFormatting_.empty()) {
    bool marker = activeFormatting_.back().isMarker();
    eraseFormattingEntry(activeFormatting_.size() - 1);
    if (marker) return;
  }
}

// Returns the list size when the node has no entry, which callers test as "not found".
std::size_t TreeBuilder::formattingIndexOf(NodeId node) const {
  for (std::size_t i = activeFormatting_.size(); i-- > 0;) {
    if (activeFormatting_[i].node == node) return i;
  }
  return activeFormatting_.size();
}

void TreeBuilder::reconstructActiveFormattingElements() {
  if (activeFormatting_.empty()) return;
  const FormattingEntry& last = activeFormatting_.back();
  // An open or marker entry at the end means there is nothing to reopen.
  if (last.isMarker() || isOnStack(last.node)) return;
  // Rewind to the entry after the last marker or open element, then advance, recreating each.
  std::size_t first = activeFormatting_.size() - 1;
  // With entries marker, b (open), i, u, the last two closed, `first` goes from 3 to 2 and stops
  // because b is open; i and u are then recreated in that order, u inside i.
  while (first > 0) {
    const FormattingEntry& previous = activeFormatting_[first - 1];
    if (previous.isMarker() || isOnStack(previous.node)) break;
    --first;
  }
  for (std::size_t i = first; i < activeFormatting_.size(); ++i) {
    FormattingEntry& entry = activeFormatting_[i];
    NodeId node = sink_.createElementLike(entry.node);
    insertAt(appropriatePlace(), node);
    pushOpenElement(htmlOpenElement(node, entry.local));
    // The entry now refers to the clone, so later lookups find the open element. Name and
    // attributes are unchanged, so its signature count still holds.
    entry.node = node;
  }
}

// Returns false when the caller must act as for "any other end tag".
bool TreeBuilder::adoptionAgency(const TreeToken& token) {
  Atom subject = token.name;
  if (currentNode().ns == ns::html && currentNode().local == subject &&
      formattingIndexOf(currentNode().node) == activeFormatting_.size()) {
    popOpenElement();
    return true;
  }
  for (int outer = 0; outer < 8; ++outer) {
    std::size_t formattingIndex = activeFormatting_.size();
    for (std::size_t i = activeFormatting_.size(); i-- > 0;) {
      if (activeFormatting_[i].isMarker()) break;
      if (activeFormatting_[i].local == subject) {
        formattingIndex = i;
        break;
      }
    }
    // Also reachable in a later round, once earlier rounds have used up the matching entries.
    if (formattingIndex == activeFormatting_.size()) return false;
    NodeId formattingElement = activeFormatting_[formattingIndex].node;
    if (!isOnStack(formattingElement)) {
      eraseFormattingEntry(formattingIndex);
      return true;
    }
    // An element open but out of scope makes the end tag a no-op: stack and list stay as they are.
    if (!hasNodeInScope(formattingElement, Scope::Default)) return true;
    std::size_t formattingStackIndex = stackIndexOf(formattingElement);
    std::size_t furthestBlockIndex = stack_.size();
    // Scanning upwards from the formatting element picks the special element nearest to it, not
    // the one nearest the current node.
    for (std::size_t i = formattingStackIndex + 1; i < stack_.size(); ++i) {
      if (isSpecialElement(stack_[i])) {
        furthestBlockIndex = i;
        break;
      }
    }
    if (furthestBlockIndex == stack_.size()) {
      popUntilNode(formattingElement);
      eraseFormattingEntry(formattingIndex);
      return true;
    }
    NodeId furthestBlock = stack_[furthestBlockIndex].node;
    NodeId commonAncestor = stack_[formattingStackIndex - 1].node;
    // Position in the list where the recreated entry will go; each erase below it must shift it
    // down by one.
    std::size_t bookmark = formattingIndex;
    NodeId lastNode = furthestBlock;
    std::size_t nodeIndex = furthestBlockIndex;
    // Walks down the stack from the furthest block to the formatting element, cloning formatting
    // elements on the way and nesting the previous result in each clone.
    for (int inner = 1;; ++inner) {
      --nodeIndex;
      NodeId node = stack_[nodeIndex].node;
      if (node == formattingElement) break;
      std::size_t entryIndex = formattingIndexOf(node);
      // From the fourth step on, formatting elements lose their list entry and so are dropped from
      // the stack instead of cloned, which limits the clones per round to three.
      if (inner > 3 && entryIndex != activeFormatting_.size()) {
        eraseFormattingEntry(entryIndex);
        if (entryIndex < bookmark) --bookmark;
        entryIndex = activeFormatting_.size();
      }
      if (entryIndex == activeFormatting_.size()) {
        // Removal shifts only the elements above this index, so the next decrement still reaches
        // the element just below.
        removeOpenElement(nodeIndex);
        continue;
      }
      FormattingEntry& entry = activeFormatting_[entryIndex];
      NodeId replacement = sink_.createElementLike(entry.node);
      entry.node = replacement;
      replaceOpenElement(nodeIndex, htmlOpenElement(replacement, entry.local));
      // Only the clone nearest the block moves the bookmark, to just after its entry. For list b,
      // i it becomes 2, then 1 once b is erased, giving i, b.
      if (lastNode == furthestBlock) bookmark = entryIndex + 1;
      sink_.removeFromParent(lastNode);
      sink_.appendChild(replacement, lastNode);
      lastNode = replacement;
    }
    sink_.removeFromParent(lastNode);
    // Passing the common ancestor lets foster parenting and template contents apply to it, rather
    // than to the current node.
    insertAt(appropriatePlace(commonAncestor), lastNode);
    // Looked up afresh because erasures in the inner loop may have shifted `formattingIndex`.
    FormattingEntry& formatting = activeFormatting_[formattingIndexOf(formattingElement)];
    // Copied before the old entry is erased, as that erase invalidates `formatting`.
    FormattingEntry recreated{kNoNode, formatting.local, formatting.attributes,
                              formatting.signature};
    recreated.node = sink_.createElementLike(formatting.node);
    NodeId newElement = recreated.node;
    Atom newLocal = recreated.local;
    // Children move before the new element is appended; in the other order it would be among the
    // children moved into itself.
    sink_.moveChildren(furthestBlock, newElement);
    sink_.appendChild(furthestBlock, newElement);
    std::size_t oldEntry = formattingIndexOf(formattingElement);
    eraseFormattingEntry(oldEntry);
    if (oldEntry < bookmark) --bookmark;
    // Balances the decrement made by erasing the old entry, since this insertion bypasses
    // pushFormattingElement.
    ++signatureCounts_[recreated.signature];
    activeFormatting_.insert(activeFormatting_.begin() + static_cast<std::ptrdiff_t>(bookmark),
                             std::move(recreated));
    removeOpenElement(stackIndexOf(formattingElement));
    // The block's index is looked up after the removal, which shifted it. The new element goes
    // directly above the block, matching its place as the block's child.
    insertOpenElement(stackIndexOf(furthestBlock) + 1, htmlOpenElement(newElement, newLocal));
  }
  return true;
}

}  // namespace parvane
