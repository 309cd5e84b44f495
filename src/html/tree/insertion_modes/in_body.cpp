// The "in body" insertion mode.
#include "html/tree/document_sink.h"
#include "html/tree/tree_builder.h"

namespace parvane {

namespace {
// Parses ordinary body content, and serves as the fallback for other modes such as the table ones.
// inBody sorts tokens by type; a start tag typically closes what it cannot sit in, reopens
// formatting elements, inserts its element and then adjusts flags, while an end tag checks scope
// before it pops. Two structures work together: the stack of open elements, and the active
// formatting list, from which formatting cut off by a closed block is reopened. framesetOk_ only
// goes from true to false here, and records that content has been seen that a frameset may no
// longer replace.
bool isHeading(Tag t) {
  return t == Tag::h1 || t == Tag::h2 || t == Tag::h3 || t == Tag::h4 || t == Tag::h5 ||
         t == Tag::h6;
}
}  // namespace

void TreeBuilder::inBody(TreeToken& token) {
  switch (token.type) {
    case TokenType::Characters:
      return inBodyCharacters(token);
    case TokenType::Comment:
      return insertComment(token.text);
    case TokenType::Doctype:
      return;
    case TokenType::StartTag:
      return inBodyStartTag(token);
    case TokenType::EndTag:
      return inBodyEndTag(token);
    case TokenType::EndOfFile:
      return inBodyEndOfFile(token);
  }
}

void TreeBuilder::inBodyCharacters(TreeToken& token) {
  std::string_view text = token.text;
  // A NUL in body text is a parse error and is dropped.
  std::string withoutNul;
  if (text.find('\0') != std::string_view::npos) {
    for (char c : text) {
      if (c != '\0') withoutNul.push_back(c);
    }
    text = withoutNul;
  }
  // Text made up of NULs alone is empty by now, and must not reopen formatting elements for
  // nothing.
  if (text.empty()) return;
  // This comes before the insertion so that the text lands inside the reopened elements: if a p is
  // closed with a b still open in it, the text after the p gets a new b.
  reconstructActiveFormattingElements();
  insertCharacters(text);
  if (framesetOk_ && leadingWhitespace(text) != text.size()) framesetOk_ = false;
}

// Expects a p in button scope; callers test for it or insert one first. The implied end tags leave
// out p, so that popUntil finds the p still open.
void TreeBuilder::closePElement() {
  generateImpliedEndTags(Tag::p);
  popUntil(Tag::p);
}

// Block-level entries do not reopen formatting elements themselves; that is left to the first text
// or inline element inside them.
void TreeBuilder::inBodyStartTag(TreeToken& token) {
  switch (token.tagId) {
    case Tag::html:
      // A repeated html tag creates no element; it only contributes attributes to the root at
      // stack_[0].
      if (!hasOnStack(Tag::template_)) {
        sink_.addMissingAttributes(stack_[0].node, attributesFor(token, ns::html));
      }
      return;
    case Tag::base:
    case Tag::basefont:
    case Tag::bgsound:
    case Tag::link:
    case Tag::meta:
    case Tag::noframes:
    case Tag::script:
    case Tag::style:
    case Tag::template_:
    case Tag::title:
      return inHead(token);
    case Tag::body:
      // The size test keeps stack_[1] in range, and the second entry need not be a body, for
      // instance in a fragment.
      if (stack_.size() < 2 || !stack_[1].isHtml(Tag::body) || hasOnStack(Tag::template_)) return;
      framesetOk_ = false;
      sink_.addMissingAttributes(stack_[1].node, attributesFor(token, ns::html));
      return;
    case Tag::frameset:
      // A frameset may replace the body only while framesetOk_ is still true, that is, before a
      // tag or text that clears it.
      if (stack_.size() < 2 || !stack_[1].isHtml(Tag::body) || !framesetOk_) return;
      // The body is detached while stack_[1] still refers to it. The pops then leave just the
      // root, so the frameset becomes a child of html.
      sink_.removeFromParent(stack_[1].node);
      while (stack_.size() > 1) popOpenElement();
      insertHtmlElement(token);
      mode_ = InsertionMode::InFrameset;
      return;
    case Tag::address:
    case Tag::article:
    case Tag::aside:
    case Tag::blockquote:
    case Tag::center:
    case Tag::details:
    case Tag::dialog:
    case Tag::dir:
    case Tag::div:
    case Tag::dl:
    case Tag::fieldset:
    case Tag::figcaption:
    case Tag::figure:
    case Tag::footer:
    case Tag::header:
    case Tag::hgroup:
    case Tag::main:
    case Tag::menu:
    case Tag::nav:
    case Tag::ol:
    case Tag::p:
    case Tag::search:
    case Tag::section:
    case Tag::summary:
    case Tag::ul:
      if (hasInScope(Tag::p, Scope::Button)) closePElement();
      insertHtmlElement(token);
      return;
    case Tag::h1:
    case Tag::h2:
    case Tag::h3:
    case Tag::h4:
    case Tag::h5:
    case Tag::h6:
      if (hasInScope(Tag::p, Scope::Button)) closePElement();
      // Only the current node is checked: an h2 directly inside an open h1 closes it and becomes
      // its sibling, but with a span open in between the h2 is nested.
      if (currentNode().ns == ns::html && isHeading(tagOf(currentNode().local))) popOpenElement();
      insertHtmlElement(token);
      return;
    case Tag::pre:
    case Tag::listing:
      if (hasInScope(Tag::p, Scope::Button)) closePElement();
      insertHtmlElement(token);
      // A line feed straight after the start tag is not part of the content.
      skipNextLineFeed_ = true;
      framesetOk_ = false;
      return;
    case Tag::form: {
      // Forms inside a template are not tracked in formElement_. Outside one, a second form tag is
      // ignored while the pointer is set, which keeps forms from nesting.
      bool templateOpen = hasOnStack(Tag::template_);
      if (formElement_ != kNoNode && !templateOpen) return;
      if (hasInScope(Tag::p, Scope::Button)) closePElement();
      NodeId form = insertHtmlElement(token);
      if (!templateOpen) formElement_ = form;
      return;
    }
    case Tag::li:
    case Tag::dd:
    case Tag::dt: {
      framesetOk_ = false;
      // The test compares before it decrements, so the body sees the indexes from size - 1 down to
      // 0 without the unsigned value wrapping.
      for (std::size_t i = stack_.size(); i-- > 0;) {
        const OpenElement& node = stack_[i];
        // Tag::count stands for "not HTML", so a foreign element that happens to be called li does
        // not match.
        Tag t = node.ns == ns::html ? tagOf(node.local) : Tag::count;
        bool closes = token.tagId == Tag::li ? t == Tag::li : (t == Tag::dd || t == Tag::dt);
        if (closes) {
          generateImpliedEndTags(t);
          popUntil(t);
          break;
        }
        // The walk goes through address, div and p but stops at other special elements. A new li
        // closes an li that holds an open div, while one inside a nested ul stops at the ul and
        // leaves the outer li open.
        if (isSpecialElement(node) && t != Tag::address && t != Tag::div && t != Tag::p) break;
      }
      if (hasInScope(Tag::p, Scope::Button)) closePElement();
      insertHtmlElement(token);
      return;
    }
    case Tag::plaintext:
      if (hasInScope(Tag::p, Scope::Button)) closePElement();
      insertHtmlElement(token);
      // The tokenizer treats the rest of the input as text from here on; no end tag is recognized
      // in this state.
      tokenizer_.setState(TokenizerState::Plaintext);
      return;
    case Tag::button:
      // Buttons do not nest: an open one is closed, along with what is still open inside it,
      // before the new one is inserted.
      if (hasInScope(Tag::button, Scope::Default)) {
        generateImpliedEndTags();
        popUntil(Tag::button);
      }
      reconstructActiveFormattingElements();
      insertHtmlElement(token);
      framesetOk_ = false;
      return;
    case Tag::a: {
      // Links do not nest either. The search runs back from the newest entry and stops at a
      // marker, so a link outside the current cell, caption or template is left alone.
      for (std::size_t i = activeFormatting_.size(); i-- > 0;) {
        const FormattingEntry& entry = activeFormatting_[i];
        if (entry.isMarker()) break;
        if (entry.local == atoms::a) {
          // The id is copied because the call below can change activeFormatting_, after which the
          // entry reference may no longer be valid.
          NodeId previous = entry.node;
          adoptionAgency(token);
          // The adoption agency may or may not have removed the old link already, so both lists
          // are searched afresh; an index equal to the size means not found.
          std::size_t index = formattingIndexOf(previous);
          if (index != activeFormatting_.size()) {
            eraseFormattingEntry(index);
          }
          std::size_t stackIndex = stackIndexOf(previous);
          if (stackIndex != stack_.size()) removeOpenElement(stackIndex);
          break;
        }
      }
      reconstructActiveFormattingElements();
      pushFormattingElement(token, insertHtmlElement(token));
      return;
    }
    case Tag::b:
    case Tag::big:
    case Tag::code:
    case Tag::em:
    case Tag::font:
    case Tag::i:
    case Tag::s:
    case Tag::small:
    case Tag::strike:
    case Tag::strong:
    case Tag::tt:
    case Tag::u:
      reconstructActiveFormattingElements();
      pushFormattingElement(token, insertHtmlElement(token));
      return;
    case Tag::nobr:
      reconstructActiveFormattingElements();
      if (hasInScope(Tag::nobr, Scope::Default)) {
        // The start tag token is used here as if it were an end tag, to close the nobr that is
        // open.
        if (!adoptionAgency(token)) inBodyAnyOtherEndTag(token);
        // Closing the old nobr can close other formatting elements with it, so they are reopened a
        // second time before the new one is inserted.
        reconstructActiveFormattingElements();
      }
      pushFormattingElement(token, insertHtmlElement(token));
      return;
    case Tag::applet:
    case Tag::marquee:
    case Tag::object:
      reconstructActiveFormattingElements();
      insertHtmlElement(token);
      // The marker keeps formatting inside the element from leaking out; the matching end tag
      // clears the list back to it.
      pushFormattingMarker();
      framesetOk_ = false;
      return;
    case Tag::table:
      // In quirks mode a table may stay inside an open p; otherwise it closes the p first.
      if (!quirksMode_ && hasInScope(Tag::p, Scope::Button)) closePElement();
      insertHtmlElement(token);
      framesetOk_ = false;
      mode_ = InsertionMode::InTable;
      return;
    case Tag::area:
    case Tag::br:
    case Tag::embed:
    case Tag::img:
    case Tag::keygen:
    case Tag::wbr:
      reconstructActiveFormattingElements();
      insertHtmlElement(token);
      popOpenElement();
      framesetOk_ = false;
      return;
    case Tag::input: {
      // An input cannot live inside a select: it closes the select first, or is dropped when the
      // fragment's context is a select.
      if (fragmentCase_ && context_.isHtml(Tag::select)) return;
      if (hasInScope(Tag::select, Scope::Default)) popUntil(Tag::select);
      reconstructActiveFormattingElements();
      insertHtmlElement(token);
      popOpenElement();
      // The first type attribute decides, ignoring case. A hidden input shows nothing and so keeps
      // framesetOk_; without a type attribute the input counts as visible.
      bool hidden = false;
      for (const TokenAttribute& attribute : token.tag->attributes()) {
        if (attribute.name == "type") {
          hidden = equalsIgnoringAsciiCase(attribute.valueView(), "hidden");
          break;
        }
      }
      if (!hidden) framesetOk_ = false;
      return;
    }
    case Tag::param:
    case Tag::source:
    case Tag::track:
      insertHtmlElement(token);
      popOpenElement();
      return;
    case Tag::hr:
      if (hasInScope(Tag::p, Scope::Button)) closePElement();
      // This closes an open option or optgroup, so that the hr becomes a child of the select
      // itself.
      if (hasInScope(Tag::select, Scope::Default)) generateImpliedEndTags();
      insertHtmlElement(token);
      popOpenElement();
      framesetOk_ = false;
      return;
    case Tag::image:
      // Name and id must change together, since both are used to identify a tag. The token then
      // takes the img entry.
      token.name = atoms::img;
      token.tagId = Tag::img;
      return processToken(token);
    case Tag::textarea:
      insertHtmlElement(token);
      skipNextLineFeed_ = true;
      tokenizer_.setState(TokenizerState::Rcdata);
      // Saved before mode_ is overwritten, so that the Text mode can return to the mode in force
      // before the textarea.
      originalMode_ = mode_;
      framesetOk_ = false;
      mode_ = InsertionMode::Text;
      return;
    case Tag::xmp:
      if (hasInScope(Tag::p, Scope::Button)) closePElement();
      reconstructActiveFormattingElements();
      framesetOk_ = false;
      return parseGenericText(token, TokenizerState::Rawtext);
    case Tag::iframe:
      framesetOk_ = false;
      return parseGenericText(token, TokenizerState::Rawtext);
    case Tag::noembed:
    case Tag::noscript:
      return parseGenericText(token, TokenizerState::Rawtext);
    // The Living Standard has no "in select" modes any more: a select's content is parsed by
    // these in body rules, and the select, option, optgroup, input and hr entries keep selects
    // from nesting and options from containing options.
    case Tag::select:
      if (fragmentCase_ && context_.isHtml(Tag::select)) return;
      if (hasInScope(Tag::select, Scope::Default)) {
        // A select start tag inside a select closes it and is dropped.
        popUntil(Tag::select);
        return;
      }
      reconstructActiveFormattingElements();
      insertHtmlElement(token);
      framesetOk_ = false;
      return;
    case Tag::option:
      if (hasInScope(Tag::select, Scope::Default)) {
        // The exception for optgroup means that a new option closes the option before it but stays
        // in the same group.
        generateImpliedEndTags(Tag::optgroup);
      } else if (currentIs(Tag::option)) {
        popOpenElement();
      }
      reconstructActiveFormattingElements();
      insertHtmlElement(token);
      return;
    case Tag::optgroup:
      if (hasInScope(Tag::select, Scope::Default)) {
        // No exception here: a new group closes both the open option and the open optgroup.
        generateImpliedEndTags();
      } else if (currentIs(Tag::option)) {
        popOpenElement();
      }
      reconstructActiveFormattingElements();
      insertHtmlElement(token);
      return;
    case Tag::rb:
    case Tag::rtc:
      if (hasInScope(Tag::ruby, Scope::Default)) generateImpliedEndTags();
      insertHtmlElement(token);
      return;
    case Tag::rp:
    case Tag::rt:
      // An rtc may contain rt and rp, so it stays open here, unlike in the entry above.
      if (hasInScope(Tag::ruby, Scope::Default)) generateImpliedEndTags(Tag::rtc);
      insertHtmlElement(token);
      return;
    case Tag::math:
      reconstructActiveFormattingElements();
      return insertForeignElement(token, ns::mathml);
    case Tag::svg:
      reconstructActiveFormattingElements();
      return insertForeignElement(token, ns::svg);
    // Outside a table or frameset these tags are dropped but their content is kept: a td tag with
    // "x" after it in a div yields just "x".
    case Tag::caption:
    case Tag::col:
    case Tag::colgroup:
    case Tag::frame:
    case Tag::head:
    case Tag::tbody:
    case Tag::td:
    case Tag::tfoot:
    case Tag::th:
    case Tag::thead:
    case Tag::tr:
      return;
    default:
      reconstructActiveFormattingElements();
      insertHtmlElement(token);
      return;
  }
}

void TreeBuilder::inBodyEndTag(TreeToken& token) {
  switch (token.tagId) {
    case Tag::template_:
      return inHead(token);
    case Tag::body:
      if (!hasInScope(Tag::body, Scope::Default)) return;
      // The body is not popped. It stays on the stack, and only the mode records that its end tag
      // was seen.
      mode_ = InsertionMode::AfterBody;
      return;
    case Tag::html:
      if (!hasInScope(Tag::body, Scope::Default)) return;
      mode_ = InsertionMode::AfterBody;
      // The html end tag acts as a body end tag first and is then handled again in AfterBody.
      return processToken(token);
    case Tag::address:
    case Tag::article:
    case Tag::aside:
    case Tag::blockquote:
    case Tag::button:
    case Tag::center:
    case Tag::details:
    case Tag::dialog:
    case Tag::dir:
    case Tag::div:
    case Tag::dl:
    case Tag::fieldset:
    case Tag::figcaption:
    case Tag::figure:
    case Tag::footer:
    case Tag::header:
    case Tag::hgroup:
    case Tag::listing:
    case Tag::main:
    case Tag::menu:
    case Tag::nav:
    case Tag::ol:
    case Tag::pre:
    case Tag::search:
    case Tag::section:
    case Tag::select:
    case Tag::summary:
    case Tag::ul:
      if (!hasInScope(token.tagId, Scope::Default)) return;
      generateImpliedEndTags();
      popUntil(token.tagId);
      return;
    case Tag::form:
      if (!hasOnStack(Tag::template_)) {
        // The pointer is cleared before the scope test, so even an end tag that closes nothing
        // lets a later form start.
        NodeId node = formElement_;
        formElement_ = kNoNode;
        if (node == kNoNode || !hasNodeInScope(node, Scope::Default)) return;
        generateImpliedEndTags();
        // Only the form's own entry is removed. If a div was opened inside the form, the div stays
        // open and remains the current node.
        removeOpenElement(stackIndexOf(node));
        return;
      }
      if (!hasInScope(Tag::form, Scope::Default)) return;
      generateImpliedEndTags();
      popUntil(Tag::form);
      return;
    case Tag::p:
      // A stray p end tag produces an empty p element, which also satisfies closePElement.
      if (!hasInScope(Tag::p, Scope::Button)) insertHtmlElement(syntheticStartTag(atoms::p));
      closePElement();
      return;
    case Tag::li:
      if (!hasInScope(Tag::li, Scope::ListItem)) return;
      // Leaving li out of the implied end tags keeps the target itself open for popUntil.
      generateImpliedEndTags(Tag::li);
      popUntil(Tag::li);
      return;
    case Tag::dd:
    case Tag::dt:
      if (!hasInScope(token.tagId, Scope::Default)) return;
      generateImpliedEndTags(token.tagId);
      popUntil(token.tagId);
      return;
    case Tag::h1:
    case Tag::h2:
    case Tag::h3:
    case Tag::h4:
    case Tag::h5:
    case Tag::h6:
      // Heading levels need not match: an h2 end tag closes an open h1. The loop below pops up to
      // and including the nearest heading of whatever level.
      if (!hasAnyInScope({Tag::h1, Tag::h2, Tag::h3, Tag::h4, Tag::h5, Tag::h6}, Scope::Default))
        return;
      generateImpliedEndTags();
      while (!stack_.empty()) {
        bool heading = currentNode().ns == ns::html && isHeading(tagOf(currentNode().local));
        popOpenElement();
        if (heading) return;
      }
      return;
    case Tag::a:
    case Tag::b:
    case Tag::big:
    case Tag::code:
    case Tag::em:
    case Tag::font:
    case Tag::i:
    case Tag::nobr:
    case Tag::s:
    case Tag::small:
    case Tag::strike:
    case Tag::strong:
    case Tag::tt:
    case Tag::u:
      // A false result means the adoption agency did not deal with the tag, so it is treated like
      // an ordinary end tag.
      if (!adoptionAgency(token)) inBodyAnyOtherEndTag(token);
      return;
    case Tag::applet:
    case Tag::marquee:
    case Tag::object:
      if (!hasInScope(token.tagId, Scope::Default)) return;
      generateImpliedEndTags();
      popUntil(token.tagId);
      clearFormattingToLastMarker();
      return;
    case Tag::br: {
      // "Parse error. Drop the attributes from the token, and act as described in the next entry;
      // i.e. act as if this was a "br" start tag token with no attributes".
      TreeToken br = syntheticStartTag(atoms::br);
      reconstructActiveFormattingElements();
      insertHtmlElement(br);
      popOpenElement();
      framesetOk_ = false;
      return;
    }
    default:
      return inBodyAnyOtherEndTag(token);
  }
}

void TreeBuilder::inBodyAnyOtherEndTag(const TreeToken& token) {
  // Walking down from the current node, the topmost element of that name is met before any
  // special element exactly when it lies at or above the topmost special one (a special element
  // of that name is met as itself); else the walk ends at a special element and the token is
  // ignored.
  std::uint32_t topmost = topmostOf(token.name);
  // Positions count from 1, with 0 for a name that is not open. With the topmost special element
  // at 3, a match at 5 is closed through stack_[4], one at 3 is accepted, and one at 2 is ignored.
  if (topmost == 0 || topmost < marks_.back().special) return;
  // The node is looked up before the implied end tags shrink the stack, and is then closed by
  // identity rather than position.
  NodeId target = stack_[topmost - 1].node;
  generateImpliedEndTags(token.tagId);
  popUntilNode(target);
}

void TreeBuilder::inBodyEndOfFile(TreeToken& token) {
  // With a template still open, inTemplate has to close it before parsing can stop.
  if (!templateModes_.empty()) return inTemplate(token);
  stopParsing();
}

}  // namespace parvane
