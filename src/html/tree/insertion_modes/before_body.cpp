// The insertion modes up to the body: initial, before html, before head, in head, in head
// noscript and after head.
#include "html/tree/document_mode.h"
#include "html/tree/document_sink.h"
#include "html/tree/tree_builder.h"

namespace parvane {

// Builds the top of the document: the doctype, the root element, the head and the start of the
// body, adding html, head and body elements where the markup leaves them out. A method either
// deals with the token and returns, or breaks out of its switch to a tail that sets up what is
// missing or closes what is open, advances mode_ and gives the same token to processToken. The
// tail has to change mode_ first, or the token would meet the same rules again. The stack of open
// elements, headElement_ and quirksMode_ carry state between calls.
void TreeBuilder::initial(TreeToken& token) {
  switch (token.type) {
    case TokenType::Characters:
      // The view inside the token is shortened, so a reprocessed token starts at its first other
      // character: a line break, two spaces and "Hi" go on as "Hi".
      token.text.remove_prefix(leadingWhitespace(token.text));
      if (token.text.empty()) return;
      break;
    case TokenType::Comment:
      return insertComment(token.text, sink_.documentNode());
    case TokenType::Doctype: {
      // A Doctype token must carry a non-null doctype pointer here.
      const DoctypeToken& doctype = *token.doctype;
      sink_.appendDoctype(doctype);
      // The builder keeps its own copy besides telling the sink, because the table start tag in
      // inBodyStartTag reads quirksMode_.
      quirksMode_ = doctypeSetsQuirksMode(doctype);
      sink_.setQuirksMode(quirksMode_);
      mode_ = InsertionMode::BeforeHtml;
      return;
    }
    default:
      break;
  }
  // Anything but a comment, a doctype or pure whitespace lands here, end of file included, so a
  // document without a doctype gets quirks mode.
  quirksMode_ = true;
  sink_.setQuirksMode(true);
  mode_ = InsertionMode::BeforeHtml;
  processToken(token);
}

// Both paths append html to the document node and push it themselves, as there is no open element
// to insert it into yet. It becomes stack_[0], which inBodyStartTag uses when a later html tag
// brings more attributes.
void TreeBuilder::beforeHtml(TreeToken& token) {
  switch (token.type) {
    case TokenType::Doctype:
      return;
    case TokenType::Comment:
      return insertComment(token.text, sink_.documentNode());
    case TokenType::Characters:
      token.text.remove_prefix(leadingWhitespace(token.text));
      if (token.text.empty()) return;
      break;
    case TokenType::StartTag:
      if (token.tagId == Tag::html) {
        NodeId html = createElementForToken(token, ns::html);
        sink_.appendChild(sink_.documentNode(), html);
        pushOpenElement(htmlOpenElement(html, atoms::html));
        mode_ = InsertionMode::BeforeHead;
        return;
      }
      break;
    case TokenType::EndTag:
      // An end tag for head, body, html or br goes on to the tail and creates the root; another
      // one, such as a div end tag, is dropped and leaves the mode as it is.
      if (token.tagId != Tag::head && token.tagId != Tag::body && token.tagId != Tag::html &&
          token.tagId != Tag::br)
        return;
      break;
    case TokenType::EndOfFile:
      break;
  }
  TreeToken html = syntheticStartTag(atoms::html);
  NodeId root = createElementForToken(html, ns::html);
  sink_.appendChild(sink_.documentNode(), root);
  pushOpenElement(htmlOpenElement(root, atoms::html));
  mode_ = InsertionMode::BeforeHead;
  processToken(token);
}

void TreeBuilder::beforeHead(TreeToken& token) {
  switch (token.type) {
    case TokenType::Characters:
      token.text.remove_prefix(leadingWhitespace(token.text));
      if (token.text.empty()) return;
      break;
    case TokenType::Comment:
      return insertComment(token.text);
    case TokenType::Doctype:
      return;
    case TokenType::StartTag:
      // The root already exists, so inBody merges the attributes into it and mode_ stays
      // BeforeHead.
      if (token.tagId == Tag::html) return inBody(token);
      if (token.tagId == Tag::head) {
        // The node is remembered beyond the life of its stack entry: afterHead pushes it again for
        // a late title, script or similar tag.
        headElement_ = insertHtmlElement(token);
        mode_ = InsertionMode::InHead;
        return;
      }
      break;
    case TokenType::EndTag:
      if (token.tagId != Tag::head && token.tagId != Tag::body && token.tagId != Tag::html &&
          token.tagId != Tag::br)
        return;
      break;
    case TokenType::EndOfFile:
      break;
  }
  // For a document that goes straight to a p start tag, the head is created here, inHead pops it
  // again, afterHead adds the body, and the p is finally handled in InBody.
  headElement_ = insertHtmlElement(syntheticStartTag(atoms::head));
  mode_ = InsertionMode::InHead;
  processToken(token);
}

// Other modes call this for the tags they share with the head. Those tokens must return from
// inside the switch, because the tail pops the current node on the assumption that it is the head
// element.
void TreeBuilder::inHead(TreeToken& token) {
  switch (token.type) {
    case TokenType::Characters:
      // Leading whitespace stays in the head and the rest falls through to the tail: for " x" the
      // space is inserted here and "x" is reprocessed after the head.
      if (!insertLeadingWhitespace(token)) return;
      break;
    case TokenType::Comment:
      return insertComment(token.text);
    case TokenType::Doctype:
      return;
    case TokenType::StartTag:
      switch (token.tagId) {
        case Tag::html:
          return inBody(token);
        case Tag::base:
        case Tag::basefont:
        case Tag::bgsound:
        case Tag::link:
        case Tag::meta:
          insertHtmlElement(token);
          // These elements have no content, so they leave the stack at once; otherwise the next
          // token would be nested in them.
          popOpenElement();
          return;
        case Tag::title:
          // The tokenizer state decides how the content is read: character references are decoded
          // in Rcdata but stay literal in Rawtext.
          return parseGenericText(token, TokenizerState::Rcdata);
        case Tag::noscript:
        case Tag::noframes:
        case Tag::style:
          return parseGenericText(token, TokenizerState::Rawtext);
        case Tag::script:
          return parseGenericText(token, TokenizerState::ScriptData);
        case Tag::template_:
          insertHtmlElement(token);
          // The marker stops formatting elements opened outside the template from being reopened
          // inside it. This push and the one on templateModes_ are undone together by the template
          // end tag below.
          pushFormattingMarker();
          framesetOk_ = false;
          mode_ = InsertionMode::InTemplate;
          templateModes_.push_back(InsertionMode::InTemplate);
          return;
        case Tag::head:
          return;
        default:
          break;
      }
      break;
    case TokenType::EndTag:
      switch (token.tagId) {
        case Tag::head:
          popOpenElement();
          mode_ = InsertionMode::AfterHead;
          return;
        case Tag::body:
        case Tag::html:
        case Tag::br:
          break;
        case Tag::template_:
          // Without an open template there is no templateModes_ entry to pop, and pop_back on an
          // empty vector is undefined.
          if (!hasOnStack(Tag::template_)) return;
          generateAllImpliedEndTagsThoroughly();
          popUntil(Tag::template_);
          clearFormattingToLastMarker();
          templateModes_.pop_back();
          // This has to come last, as the new mode is worked out from the open elements and
          // template modes that remain.
          resetInsertionMode();
          return;
        default:
          return;
      }
      break;
    case TokenType::EndOfFile:
      break;
  }
  popOpenElement();
  mode_ = InsertionMode::AfterHead;
  processToken(token);
}

// Only reached with scripting off; this parser runs with scripting on, where noscript is raw text.
void TreeBuilder::inHeadNoscript(TreeToken& token) {
  switch (token.type) {
    case TokenType::Doctype:
      return;
    case TokenType::Comment:
      return inHead(token);
    case TokenType::Characters:
      if (leadingWhitespace(token.text) == token.text.size()) return inHead(token);
      break;
    case TokenType::StartTag:
      switch (token.tagId) {
        case Tag::html:
          return inBody(token);
        case Tag::basefont:
        case Tag::bgsound:
        case Tag::link:
        case Tag::meta:
        case Tag::noframes:
        case Tag::style:
          return inHead(token);
        case Tag::head:
        case Tag::noscript:
          return;
        default:
          break;
      }
      break;
    case TokenType::EndTag:
      if (token.tagId == Tag::noscript) {
        popOpenElement();
        mode_ = InsertionMode::InHead;
        return;
      }
      if (token.tagId != Tag::br) return;
      break;
    case TokenType::EndOfFile:
      break;
  }
  // Popping noscript makes the head current again, which is what inHead expects when it gets the
  // token.
  popOpenElement();
  mode_ = InsertionMode::InHead;
  processToken(token);
}

void TreeBuilder::afterHead(TreeToken& token) {
  switch (token.type) {
    case TokenType::Characters:
      if (!insertLeadingWhitespace(token)) return;
      break;
    case TokenType::Comment:
      return insertComment(token.text);
    case TokenType::Doctype:
      return;
    case TokenType::StartTag:
      switch (token.tagId) {
        case Tag::html:
          return inBody(token);
        case Tag::body:
          insertHtmlElement(token);
          // An explicit body tag rules out a later frameset. The implied body in the tail leaves
          // the flag alone, so a frameset can still replace that one.
          framesetOk_ = false;
          mode_ = InsertionMode::InBody;
          return;
        case Tag::frameset:
          insertHtmlElement(token);
          mode_ = InsertionMode::InFrameset;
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
        case Tag::title: {
          // The head element goes back on the stack for the token, then leaves it again.
          pushOpenElement(htmlOpenElement(headElement_, atoms::head));
          inHead(token);
          // The head may no longer be on top, since a script, title or template that inHead opened
          // stays above it. It is therefore removed by position, with an index equal to the stack
          // size meaning it is already gone.
          std::size_t index = stackIndexOf(headElement_);
          if (index != stack_.size()) removeOpenElement(index);
          return;
        }
        case Tag::head:
          return;
        default:
          break;
      }
      break;
    case TokenType::EndTag:
      switch (token.tagId) {
        case Tag::template_:
          return inHead(token);
        case Tag::body:
        case Tag::html:
        case Tag::br:
          break;
        default:
          return;
      }
      break;
    case TokenType::EndOfFile:
      break;
  }
  // The body is implied by the token, which is then handled as its first content.
  insertHtmlElement(syntheticStartTag(atoms::body));
  mode_ = InsertionMode::InBody;
  processToken(token);
}

}  // namespace parvane
