// The tree construction dispatcher, the fragment set-up and resetting the insertion mode.
#include "html/tree/tree_builder.h"

#include "base/short_text.h"
#include "html/tree/document_sink.h"

namespace parvane {

// Drives tree construction: run pulls tokens, interns their tag names and passes each to
// processToken, which picks the foreign content rules or the handler for mode_. Handlers may
// change mode_ and call processToken again with the same token. startFragment, if used, must come
// before run, because it sets the tokenizer state, the root element and the first mode. The name
// cache returned here is one per thread, so builders on a thread share it without locking.
RecentNames& threadRecentNames() {
  thread_local RecentNames names;
  return names;
}

Atom TreeBuilder::internName(std::string_view name) {
  // The slot computation reads the first and last characters, so an empty name bypasses the cache.
  if (name.empty()) return sink_.intern(name);
  // For "td": 2 * 31 + 116 * 7 + 100 = 974, and 974 & 255 gives slot 206. Names that collide
  // simply overwrite each other.
  std::size_t slot = (name.size() * 31 + static_cast<unsigned char>(name.front()) * 7 +
                      static_cast<unsigned char>(name.back())) &
                     255;
  RecentNames::Entry& recent = recentNames_.entries[slot];
  // The document test comes first so that text belonging to another document, which may be gone,
  // is never compared. Document numbers start at 1, leaving 0 free for static names.
  if ((recent.document == 0 || recent.document == documentNumber_) &&
      equalsShortText(recent.text, name)) {
    return recent.atom;
  }
  Atom atom = sink_.intern(name);
  // A static atom's text lives as long as the program, any other's as long as its document, so
  // the slot can keep a view of it for as long as it holds.
  recent = RecentNames::Entry{atom.view(), atom, isStaticAtom(atom) ? 0 : documentNumber_};
  return atom;
}

void TreeBuilder::startFragment(OpenElement context, NodeId root) {
  fragmentCase_ = true;
  context_ = context;
  if (context.ns == ns::html) {
    switch (tagOf(context.local)) {
      case Tag::title:
      case Tag::textarea:
        tokenizer_.setState(TokenizerState::Rcdata);
        break;
      case Tag::style:
      case Tag::xmp:
      case Tag::iframe:
      case Tag::noembed:
      case Tag::noframes:
      case Tag::noscript:
        tokenizer_.setState(TokenizerState::Rawtext);
        break;
      case Tag::script:
        tokenizer_.setState(TokenizerState::ScriptData);
        break;
      case Tag::plaintext:
        tokenizer_.setState(TokenizerState::Plaintext);
        break;
      default:
        break;
    }
  }
  // Only the root goes on the stack. The context element stays in context_ and stands in for the
  // root wherever the bottom entry is examined.
  pushOpenElement(htmlOpenElement(root, atoms::html));
  // Has to precede the reset, which reads templateModes_.back() when the context is a template.
  if (context.isHtml(Tag::template_)) templateModes_.push_back(InsertionMode::InTemplate);
  resetInsertionMode();
}

void TreeBuilder::run() {
  // The sink's stop is asked once every so many tokens: a few microseconds of parsing apart, and
  // too seldom to cost anything measurable.
  constexpr std::uint32_t kStopCheckInterval = 1024;
  std::uint32_t untilStopCheck = kStopCheckInterval;
  while (!stopped_ && !sink_.treeLimitExceeded()) {
    if (--untilStopCheck == 0) {
      if (sink_.stopRequested()) break;
      untilStopCheck = kStopCheckInterval;
    }
    Token raw = tokenizer_.next();
    TreeToken token;
    token.type = raw.type;
    token.text = raw.text;
    token.tag = raw.tag;
    token.doctype = raw.doctype;
    if (raw.tag != nullptr) {
      token.name = internName(raw.tag->name);
      token.tagId = tagOf(token.name);
    }
    // The flag lasts for one token, whatever its type, and removes at most one line feed: "\n\na"
    // becomes "\na". A token that was just "\n" is dropped, as no text remains.
    if (skipNextLineFeed_) {
      skipNextLineFeed_ = false;
      if (token.type == TokenType::Characters && token.text.front() == '\n') {
        token.text.remove_prefix(1);
        if (token.text.empty()) continue;
      }
    }
    processToken(token);
    // Set after the token is processed, since the tokenizer's next read depends on the element
    // that is now current.
    tokenizer_.setAllowCdata(!stack_.empty() && adjustedCurrentNode().ns != ns::html);
  }
}

// Needs a non-empty stack; both callers here check that first.
const OpenElement& TreeBuilder::adjustedCurrentNode() const {
  if (fragmentCase_ && stack_.size() == 1) return context_;
  return stack_.back();
}

// Decides by the adjusted current node. Integration points let HTML rules apply inside SVG or
// MathML, but just for start tags and text, so comments and end tags there still take the foreign
// path.
bool TreeBuilder::useForeignContentRules(const TreeToken& token) const {
  if (stack_.empty() || token.type == TokenType::EndOfFile) return false;
  const OpenElement& adjusted = adjustedCurrentNode();
  if (adjusted.ns == ns::html) return false;
  bool start = token.type == TokenType::StartTag;
  bool characters = token.type == TokenType::Characters;
  if (isMathmlTextIntegrationPoint(adjusted)) {
    // These two tags remain MathML even inside a text integration point.
    if (start && token.tagId != Tag::mglyph && token.tagId != Tag::malignmark) return false;
    if (characters) return false;
  }
  if (adjusted.ns == ns::mathml && adjusted.local == atoms::annotation_xml && start &&
      token.tagId == Tag::svg)
    return false;
  if (adjusted.htmlIntegrationPoint && (start || characters)) return false;
  return true;
}

// The foreign content test is repeated on each call, so a token reprocessed after elements were
// popped can take a different path.
void TreeBuilder::processToken(TreeToken& token) {
  if (useForeignContentRules(token)) return foreignContent(token);
  processUsingMode(mode_, token);
}

void TreeBuilder::processUsingMode(InsertionMode mode, TreeToken& token) {
  using M = InsertionMode;
  switch (mode) {
    case M::Initial:
      return initial(token);
    case M::BeforeHtml:
      return beforeHtml(token);
    case M::BeforeHead:
      return beforeHead(token);
    case M::InHead:
      return inHead(token);
    case M::InHeadNoscript:
      return inHeadNoscript(token);
    case M::AfterHead:
      return afterHead(token);
    case M::InBody:
      return inBody(token);
    case M::Text:
      return text(token);
    case M::InTable:
      return inTable(token);
    case M::InTableText:
      return inTableText(token);
    case M::InCaption:
      return inCaption(token);
    case M::InColumnGroup:
      return inColumnGroup(token);
    case M::InTableBody:
      return inTableBody(token);
    case M::InRow:
      return inRow(token);
    case M::InCell:
      return inCell(token);
    case M::InTemplate:
      return inTemplate(token);
    case M::AfterBody:
      return afterBody(token);
    case M::InFrameset:
      return inFrameset(token);
    case M::AfterFrameset:
      return afterFrameset(token);
    case M::AfterAfterBody:
      return afterAfterBody(token);
    case M::AfterAfterFrameset:
      return afterAfterFrameset(token);
  }
}

// Walks from the innermost element outwards and stops at the first one that determines a mode.
// With html, body, table, tbody, tr open, tr is met first and gives InRow.
void TreeBuilder::resetInsertionMode() {
  using M = InsertionMode;
  for (std::size_t i = stack_.size(); i-- > 0;) {
    bool last = i == 0;
    const OpenElement& node = last && fragmentCase_ ? context_ : stack_[i];
    // Foreign elements become Tag::count, so an SVG element sharing an HTML name cannot select a
    // mode.
    Tag t = node.ns == ns::html ? tagOf(node.local) : Tag::count;
    switch (t) {
      case Tag::td:
      case Tag::th:
        // A td or th that is only the fragment context has no open cell to close, so it falls
        // through to InBody below.
        if (!last) {
          mode_ = M::InCell;
          return;
        }
        break;
      case Tag::tr:
        mode_ = M::InRow;
        return;
      case Tag::tbody:
      case Tag::thead:
      case Tag::tfoot:
        mode_ = M::InTableBody;
        return;
      case Tag::caption:
        mode_ = M::InCaption;
        return;
      case Tag::colgroup:
        mode_ = M::InColumnGroup;
        return;
      case Tag::table:
        mode_ = M::InTable;
        return;
      case Tag::template_:
        // Relies on templateModes_ having an entry whenever a template is open or is the context.
        mode_ = templateModes_.back();
        return;
      case Tag::head:
        if (!last) {
          mode_ = M::InHead;
          return;
        }
        break;
      case Tag::body:
        mode_ = M::InBody;
        return;
      case Tag::frameset:
        mode_ = M::InFrameset;
        return;
      case Tag::html:
        mode_ = headElement_ == kNoNode ? M::BeforeHead : M::AfterHead;
        return;
      default:
        break;
    }
    if (last) {
      mode_ = M::InBody;
      return;
    }
  }
}

// Empties the stack through popOpenElement, one element at a time, then sets the flag that ends
// the loop in run.
void TreeBuilder::stopParsing() {
  while (!stack_.empty()) popOpenElement();
  stopped_ = true;
}

}  // namespace parvane
