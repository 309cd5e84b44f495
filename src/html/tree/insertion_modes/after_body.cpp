// The modes after the body: after body, in frameset, after frameset, after after body and after
// after frameset.
#include "html/tree/document_sink.h"
#include "html/tree/tree_builder.h"

namespace parvane {

namespace {
// Frameset modes keep only the whitespace of character tokens.
std::string onlyWhitespace(std::string_view text) {
  // Whitespace between other characters is kept too: "x y\nz" gives a space and a line feed.
  std::string kept;
  for (char c : text) {
    if (isHtmlWhitespace(c)) kept.push_back(c);
  }
  return kept;
}
}  // namespace

// The whitespace rule of after body and after after body: "Process the token using the rules for
// the in body insertion mode", for the leading whitespace of a run; whether characters are left
// for the mode's other rules.
bool TreeBuilder::processLeadingWhitespaceInBody(TreeToken& token) {
  // For "  ab" the count is 2: the two spaces go to inBody and the token is left with "ab". A run
  // of whitespace alone is handed over whole, and false tells the caller that nothing remains.
  std::size_t whitespace = leadingWhitespace(token.text);
  if (whitespace == token.text.size()) {
    inBody(token);
    return false;
  }
  if (whitespace > 0) {
    // A copy carries the whitespace, so the caller's token can be cut down to the rest and
    // processed again without repeating it.
    TreeToken leading = token;
    leading.text = token.text.substr(0, whitespace);
    inBody(leading);
    token.text.remove_prefix(whitespace);
  }
  return true;
}

// A case that returns has finished with the token; one that breaks leaves it to the reprocessing
// at the end.
void TreeBuilder::afterBody(TreeToken& token) {
  switch (token.type) {
    case TokenType::Characters:
      if (!processLeadingWhitespaceInBody(token)) return;
      break;
    case TokenType::Comment:
      // The comment goes into the first open element, the html root, and not into the current
      // node.
      return insertComment(token.text, stack_[0].node);
    case TokenType::Doctype:
      return;
    case TokenType::StartTag:
      if (token.tagId == Tag::html) return inBody(token);
      break;
    case TokenType::EndTag:
      if (token.tagId == Tag::html) {
        // When parsing a fragment the end tag is dropped and the mode stays.
        if (!fragmentCase_) mode_ = InsertionMode::AfterAfterBody;
        return;
      }
      break;
    case TokenType::EndOfFile:
      return stopParsing();
  }
  // The mode changes first, so that the token is processed under the in body rules and does not
  // come back here.
  mode_ = InsertionMode::InBody;
  processToken(token);
}

void TreeBuilder::inFrameset(TreeToken& token) {
  switch (token.type) {
    case TokenType::Characters:
      // The filtered string is a temporary that lives until insertCharacters returns.
      return insertCharacters(onlyWhitespace(token.text));
    case TokenType::Comment:
      return insertComment(token.text);
    case TokenType::Doctype:
      return;
    case TokenType::StartTag:
      switch (token.tagId) {
        case Tag::html:
          return inBody(token);
        case Tag::frameset:
          insertHtmlElement(token);
          return;
        case Tag::frame:
          insertHtmlElement(token);
          // A frame has no content, so it is popped at once and the frameset is the current node
          // again.
          popOpenElement();
          return;
        case Tag::noframes:
          return inHead(token);
        default:
          return;
      }
    case TokenType::EndTag:
      // With one open element left, only the root remains and there is no frameset to close.
      if (token.tagId != Tag::frameset || stack_.size() == 1) return;
      popOpenElement();
      // With two nested framesets, the first end tag leaves the outer one current and the mode
      // stays; the second uncovers the html element and the mode moves on.
      if (!fragmentCase_ && !currentIs(Tag::frameset)) mode_ = InsertionMode::AfterFrameset;
      return;
    case TokenType::EndOfFile:
      return stopParsing();
  }
}

void TreeBuilder::afterFrameset(TreeToken& token) {
  switch (token.type) {
    case TokenType::Characters:
      return insertCharacters(onlyWhitespace(token.text));
    case TokenType::Comment:
      return insertComment(token.text);
    case TokenType::Doctype:
      return;
    case TokenType::StartTag:
      if (token.tagId == Tag::html) return inBody(token);
      if (token.tagId == Tag::noframes) return inHead(token);
      return;
    case TokenType::EndTag:
      // An html end tag only changes the mode; the open elements stay as they are.
      if (token.tagId == Tag::html) mode_ = InsertionMode::AfterAfterFrameset;
      return;
    case TokenType::EndOfFile:
      return stopParsing();
  }
}

void TreeBuilder::afterAfterBody(TreeToken& token) {
  switch (token.type) {
    case TokenType::Comment:
      // After the html end tag a comment becomes a child of the Document node, beside the html
      // element, where afterBody puts it inside.
      return insertComment(token.text, sink_.documentNode());
    case TokenType::Doctype:
      return inBody(token);
    case TokenType::Characters:
      // For " x" the space is processed by inBody without changing the mode here, and only the "x"
      // reaches the switch back to in body below.
      if (!processLeadingWhitespaceInBody(token)) return;
      break;
    case TokenType::StartTag:
      if (token.tagId == Tag::html) return inBody(token);
      break;
    case TokenType::EndTag:
      break;
    case TokenType::EndOfFile:
      return stopParsing();
  }
  mode_ = InsertionMode::InBody;
  processToken(token);
}

void TreeBuilder::afterAfterFrameset(TreeToken& token) {
  switch (token.type) {
    case TokenType::Comment:
      return insertComment(token.text, sink_.documentNode());
    case TokenType::Doctype:
      return inBody(token);
    case TokenType::Characters: {
      std::string whitespace = onlyWhitespace(token.text);
      // A run without whitespace ends here, so inBody is not given an empty token.
      if (whitespace.empty()) return;
      TreeToken kept = token;
      // The token's text is a view of the local string, so `kept` is good only until this function
      // returns.
      kept.text = whitespace;
      return inBody(kept);
    }
    case TokenType::StartTag:
      if (token.tagId == Tag::html) return inBody(token);
      if (token.tagId == Tag::noframes) return inHead(token);
      return;
    case TokenType::EndTag:
      return;
    case TokenType::EndOfFile:
      return stopParsing();
  }
}

}  // namespace parvane
