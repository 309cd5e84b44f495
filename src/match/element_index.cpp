/*
 * Numbers each distinct id, class name and local name with an ordinal and lists the positions of
 * the elements that carry it. One pass over the elements collects pairs of ordinal and position; a
 * counting sort then lays them out as one run per ordinal, and a lookup goes from hash slot to
 * ordinal to run. The index either takes in every text it meets or just the keys filed before the
 * pass. Keys cannot be added once the runs are laid out, as the start arrays are sized by the
 * final counts.
 */
#include "match/element_index.h"

#include <algorithm>
#include <bit>

#include "base/ascii_case.h"
#include "base/short_text.h"
#include "match/ancestor_filter.h"

namespace parvane {

namespace {

// Room for the keys at most half full, so that probes stay short.
std::size_t tableSizeFor(std::size_t keys) {
  // A power of two lets probes wrap with a mask: 9 keys give 18, rounded up to 32 slots.
  return std::bit_ceil(std::max<std::size_t>(16, keys * 2));
}

std::size_t pointerHash(const AtomEntry* name) {
  auto bits = reinterpret_cast<std::uintptr_t>(name);
  // The product is taken before the shift, so the result is its upper half, whose low bits the
  // table mask then picks.
  return static_cast<std::size_t>((bits >> 4) * 0x9E3779B97F4A7C15ull >> 32);
}

// Turns per-ordinal counts into run starts, with the total at the end.
void countsToStarts(std::vector<std::uint32_t>& counts) {
  // Counts {2, 0, 3} become {0, 2, 2, 5}: ordinal 1 has an empty run from 2 to 2, and ordinal 2
  // runs from 2 to 5.
  std::uint32_t start = 0;
  for (std::uint32_t& count : counts) {
    std::uint32_t runLength = count;
    count = start;
    start += runLength;
  }
  counts.push_back(start);
}

}  // namespace

ElementIndex::ElementIndex(const Document& document)
    : caseInsensitive_(document.quirksMode()),
      filesEveryText_(true),
      texts_(tableSizeFor(64)),
      names_(tableSizeFor(64)) {
  build(document, nullptr);
}

ElementIndex::ElementIndex(const Document& document, std::span<const IndexKeys* const> keys,
                           AncestorFilter* ancestors)
    : caseInsensitive_(document.quirksMode()), filesEveryText_(false), names_(tableSizeFor(64)) {
  std::size_t total = 0;
  for (const IndexKeys* set : keys) total += set->ids.size() + set->classes.size();
  // A name found in several sets is counted each time, so the total is an upper bound and the
  // table does not have to grow while the keys are added.
  texts_.resize(tableSizeFor(total));
  lastFiled_.reserve(total);
  for (const IndexKeys* set : keys) {
    // The keys have to be in the table before build runs, which drops every text it does not find
    // there.
    for (HashedName id : set->ids) addText(NameKind::Id, id.text, slotHash(id.hash));
    for (HashedName name : set->classes) addText(NameKind::Class, name.text, slotHash(name.hash));
  }
  build(document, ancestors);
}

std::size_t ElementIndex::findTextSlot(NameKind kind, std::string_view text,
                                       std::uint32_t hash) const {
  std::size_t mask = texts_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const TextSlot& slot = texts_[i];
    // A free slot ends the probe: the key is absent, and this is where it would go. The table
    // being at most half full guarantees that one is reached.
    if (slot.ordinal == kFree) return i;
    // Class names and ids are short, where a byte loop beats a call to memcmp.
    if (slot.hash == hash && slot.kind == kind &&
        (caseInsensitive_ ? equalsAsciiCaseInsensitive(slot.text(), text)
                          : equalsShortText(slot.text(), text))) {
      return i;
    }
  }
}

std::size_t ElementIndex::findNameSlot(const AtomEntry* name) const {
  std::size_t mask = names_.size() - 1;
  for (std::size_t i = pointerHash(name) & mask;; i = (i + 1) & mask) {
    // Compares entry pointers, not text, so a name is found only through the same atom entry it
    // was filed with.
    if (names_[i].ordinal == kFree || names_[i].name == name) return i;
  }
}

std::uint32_t ElementIndex::addText(NameKind kind, std::string_view text, std::uint32_t hash) {
  std::size_t at = findTextSlot(kind, text, hash);
  if (texts_[at].ordinal != kFree) return texts_[at].ordinal;
  // With 128 slots the 65th key asks for 130, so the table grows to 256. Ordinals move along with
  // their slots and stay valid.
  if ((textCount_ + 1) * 2 > texts_.size()) {
    std::vector<TextSlot> old(tableSizeFor(textCount_ + 1));
    old.swap(texts_);
    for (const TextSlot& slot : old) {
      if (slot.ordinal != kFree) texts_[findTextSlot(slot.kind, slot.text(), slot.hash)] = slot;
    }
    // The mask has changed with the table size, so the slot found earlier no longer applies.
    at = findTextSlot(kind, text, hash);
  }
  // The slot views the text without copying it, so the document or key set that owns the text has
  // to outlive the index.
  texts_[at] =
      TextSlot{text.data(), static_cast<std::uint32_t>(text.size()), hash, textCount_, kind};
  // kFree is no element's position, so the first element filed under this key is not taken for a
  // repeat.
  lastFiled_.push_back(kFree);
  return textCount_++;
}

std::uint32_t ElementIndex::addName(const AtomEntry* name) {
  std::size_t at = findNameSlot(name);
  if (names_[at].ordinal != kFree) return names_[at].ordinal;
  if ((nameCount_ + 1) * 2 > names_.size()) {
    std::vector<NameSlot> old(tableSizeFor(nameCount_ + 1));
    old.swap(names_);
    for (const NameSlot& slot : old) {
      if (slot.ordinal != kFree) names_[findNameSlot(slot.name)] = slot;
    }
    at = findNameSlot(name);
  }
  names_[at] = NameSlot{name, nameCount_};
  // Pushed in step with nameCount_, so the ordinal returned below is also the index of the hash.
  nameHashes_.push_back(nameHash(NameKind::LocalName, name->text));
  return nameCount_++;
}

void ElementIndex::file(std::vector<Entry>& entries, NameKind kind, std::string_view text,
                        std::uint32_t hash, std::uint32_t position) {
  std::uint32_t ordinal;
  if (filesEveryText_) {
    ordinal = addText(kind, text, hash);
  } else {
    const TextSlot& slot = texts_[findTextSlot(kind, text, hash)];
    // A text that no key set names is left out of the lists, though its hash still reaches the
    // ancestor path in build.
    if (slot.ordinal == kFree) return;
    ordinal = slot.ordinal;
  }
  // An element whose class attribute names a class twice is filed once.
  if (lastFiled_[ordinal] == position) return;
  // Checking the last position is enough because elements are filed one after another: in class "a
  // b a" the second a finds its own position here.
  lastFiled_[ordinal] = position;
  entries.push_back(Entry{ordinal, position});
}

void ElementIndex::build(const Document& document, AncestorFilter* ancestors) {
  const std::vector<NodeId>& elements = document.elements();
  // Sized for the common case up front, as growing from nothing reallocated these a dozen times
  // on a small document.
  std::vector<Entry> entries;
  entries.reserve(elements.size());
  nameHashes_.reserve(64);
  // Entries left at kFree mark positions without an element, which the counting below skips.
  std::vector<std::uint32_t> nameOf(elements.size(), kFree);
  for (std::uint32_t position = 0; position < elements.size(); ++position) {
    const Node& record = document.node(elements[position]);
    const ElementNodeData* node = record.asElement();
    if (!node) continue;
    const ElementData& element = node->element;
    // Positions are visited in ascending order, so this list and the runs built later come out
    // sorted.
    if (record.parent == kDocumentNode) rootPositions_.push_back(position);
    std::uint32_t name = addName(element.name.local.entry());
    nameOf[position] = name;
    // The element's own names, hashed once for both the index and its ancestor path.
    AncestorFilter::Names own;
    own.addHash(nameHashes_[name]);
    if (const std::string_view* id = element.attribute(atoms::id)) {
      std::uint64_t hash = nameHash(NameKind::Id, *id);
      file(entries, NameKind::Id, *id, slotHash(hash), position);
      own.addHash(hash);
    }
    std::string_view classes = element.classAttributeValue();
    for (std::size_t start = 0; start < classes.size();) {
      while (start < classes.size() && isAsciiWhitespace(classes[start])) ++start;
      std::size_t end = start;
      while (end < classes.size() && !isAsciiWhitespace(classes[end])) ++end;
      if (end > start) {
        std::string_view name = classes.substr(start, end - start);
        std::uint64_t hash = nameHash(NameKind::Class, name);
        file(entries, NameKind::Class, name, slotHash(hash), position);
        own.addHash(hash);
      }
      start = end;
    }
    if (ancestors) ancestors->file(elements[position], record.parent, own);
  }

  lastFiled_ = {};
  nameHashes_ = {};
  textStarts_.assign(textCount_, 0);
  // Entries (0,1), (1,1), (0,4) count to {2, 1}, give starts {0, 2, 3} and fill the positions as
  // {1, 4, 1}.
  for (const Entry& entry : entries) ++textStarts_[entry.ordinal];
  countsToStarts(textStarts_);
  textPositions_.resize(entries.size());
  // The cursors advance as runs fill, so they are a copy that leaves the starts intact. The
  // closing total is dropped; without any keys it is the sole element and the copy is empty.
  std::vector<std::uint32_t> cursor(textStarts_.begin(), textStarts_.end() - 1);
  for (const Entry& entry : entries) textPositions_[cursor[entry.ordinal]++] = entry.position;

  nameStarts_.assign(nameCount_, 0);
  for (std::uint32_t ordinal : nameOf) {
    if (ordinal != kFree) ++nameStarts_[ordinal];
  }
  countsToStarts(nameStarts_);
  // The closing total counts elements only, so it can be smaller than the size of nameOf.
  namePositions_.resize(nameStarts_.back());
  cursor.assign(nameStarts_.begin(), nameStarts_.end() - 1);
  for (std::uint32_t position = 0; position < nameOf.size(); ++position) {
    if (nameOf[position] != kFree) namePositions_[cursor[nameOf[position]]++] = position;
  }
}

std::optional<std::span<const std::uint32_t>> ElementIndex::find(NameKind kind,
                                                                 HashedName name) const {
  const TextSlot& slot = texts_[findTextSlot(kind, name.text, slotHash(name.hash))];
  if (slot.ordinal == kFree) {
    // With every text filed, a missing key proves that no element has it, hence an empty list.
    // Otherwise nothing is known about it, and the empty optional tells the caller so. A filed key
    // that no element carries gives an empty run.
    if (filesEveryText_) return std::span<const std::uint32_t>();
    return std::nullopt;
  }
  std::span<const std::uint32_t> all = textPositions_;
  return all.subspan(textStarts_[slot.ordinal],
                     textStarts_[slot.ordinal + 1] - textStarts_[slot.ordinal]);
}

std::optional<std::span<const std::uint32_t>> ElementIndex::withId(HashedName id) const {
  return find(NameKind::Id, id);
}

std::optional<std::span<const std::uint32_t>> ElementIndex::withClass(HashedName name) const {
  return find(NameKind::Class, name);
}

std::span<const std::uint32_t> ElementIndex::withLocalName(Atom name) const {
  const NameSlot& slot = names_[findNameSlot(name.entry())];
  // Local names are filed in both modes, so a missing one means that no element has it, and no
  // optional is needed.
  if (slot.ordinal == kFree) return {};
  std::span<const std::uint32_t> all = namePositions_;
  return all.subspan(nameStarts_[slot.ordinal],
                     nameStarts_[slot.ordinal + 1] - nameStarts_[slot.ordinal]);
}

}  // namespace parvane
