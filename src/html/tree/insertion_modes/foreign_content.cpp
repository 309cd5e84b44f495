// The rules for parsing tokens in foreign content (SVG and MathML).
#include "html/tree/document_sink.h"
#include "html/tree/tree_builder.h"

namespace parvane {

namespace {

// Handles tokens while the parser is inside SVG or MathML. Text, comments and ordinary start tags
// are inserted in place, while a start tag that belongs to HTML first pops the stack back to an
// HTML element or an integration point and then runs under mode_. End tags go to
// foreignContentEndTag, which closes a matching open element or hands the token to mode_ as well.
// Nothing here assigns mode_ directly, so HTML parsing picks up in the mode it had. NULs in text
// become this constant, U+FFFD in UTF-8.
std::string_view kReplacement = "\xEF\xBF\xBD";

// Start tags that break out of foreign content back into HTML.
bool breaksOutOfForeignContent(const TreeToken& token) {
  switch (token.tagId) {
    case Tag::b:
    case Tag::big:
    case Tag::blockquote:
    case Tag::body:
    case Tag::br:
    case Tag::center:
    case Tag::code:
    case Tag::dd:
    case Tag::div:
    case Tag::dl:
    case Tag::dt:
    case Tag::em:
    case Tag::embed:
    case Tag::h1:
    case Tag::h2:
    case Tag::h3:
    case Tag::h4:
    case Tag::h5:
    case Tag::h6:
    case Tag::head:
    case Tag::hr:
    case Tag::i:
    case Tag::img:
    case Tag::li:
    case Tag::listing:
    case Tag::menu:
    case Tag::meta:
    case Tag::nobr:
    case Tag::ol:
    case Tag::p:
    case Tag::pre:
    case Tag::ruby:
    case Tag::s:
    case Tag::small:
    case Tag::span:
    case Tag::strong:
    case Tag::strike:
    case Tag::sub:
    case Tag::sup:
    case Tag::table:
    case Tag::tt:
    case Tag::u:
    case Tag::ul:
    case Tag::var:
      return true;
    case Tag::font:
      // A font tag breaks out only if it has a color, face or size attribute; a bare font tag
      // stays a foreign element.
      for (const TokenAttribute& attribute : token.tag->attributes()) {
        if (attribute.name == "color" || attribute.name == "face" || attribute.name == "size")
          return true;
      }
      return false;
    default:
      return false;
  }
}

}  // namespace

void TreeBuilder::foreignContent(TreeToken& token) {
  switch (token.type) {
    case TokenType::Characters: {
      std::string_view text = token.text;
      std::string replaced;
      // The copy is made only if there is a NUL, and then holds at least the replacement bytes, so
      // an empty string below reliably means that the original text can be used.
      if (text.find('\0') != std::string_view::npos) {
        for (char c : text) {
          if (c == '\0') {
            replaced.append(kReplacement);
          } else {
            replaced.push_back(c);
          }
        }
      }
      // The scan uses the original text, because the replacement character would count as content
      // and a lone NUL must not clear framesetOk_.
      for (char c : text) {
        if (c != '\0' && !isHtmlWhitespace(c)) {
          framesetOk_ = false;
          break;
        }
      }
      return insertCharacters(replaced.empty() ? text : std::string_view(replaced));
    }
    case TokenType::Comment:
      return insertComment(token.text);
    case TokenType::Doctype:
      return;
    case TokenType::StartTag:
      if (breaksOutOfForeignContent(token)) {
        // Without these pops the HTML element would be inserted inside the SVG or MathML element.
        while (!(currentNode().ns == ns::html || isMathmlTextIntegrationPoint(currentNode()) ||
                 currentNode().htmlIntegrationPoint)) {
          popOpenElement();
        }
        return processUsingMode(mode_, token);
      }
      // The new element takes the namespace of its surroundings, so an unknown tag inside svg
      // becomes an SVG element.
      return insertForeignElement(token, adjustedCurrentNode().ns);
    case TokenType::EndTag:
      return foreignContentEndTag(token);
    case TokenType::EndOfFile:
      return;
  }
}

void TreeBuilder::foreignContentEndTag(TreeToken& token) {
  // These two end tags create an element in inBodyEndTag even with nothing to close, so they leave
  // foreign content just as the breaking start tags do.
  if (token.tagId == Tag::br || token.tagId == Tag::p) {
    while (!(currentNode().ns == ns::html || isMathmlTextIntegrationPoint(currentNode()) ||
             currentNode().htmlIntegrationPoint)) {
      popOpenElement();
    }
    return processUsingMode(mode_, token);
  }
  if (token.tagId == Tag::script && currentNode().ns == ns::svg &&
      currentNode().local == atoms::script) {
    popOpenElement();
    return;
  }
  // Only an SVG or MathML element can match here: the walk hands the token to the insertion
  // mode at the first HTML element. Without a foreign element of that name open, skip the walk,
  // which keeps stray end tags under deep foreign nesting linear.
  if (stack_.size() == 1) return;
  auto open = foreignNameCounts_.find(token.name);
  if (open == foreignNameCounts_.end() || open->second == 0) return processUsingMode(mode_, token);
  std::size_t index = stack_.size() - 1;
  while (true) {
    if (index == 0) return;
    const OpenElement& node = stack_[index];
    // Case is ignored because SVG element names such as foreignObject are mixed case, while the
    // tokenizer lowercases tag names.
    if (equalsIgnoringAsciiCase(node.local.view(), token.name.view())) {
      popUntilNode(node.node);
      return;
    }
    --index;
    // The namespace is tested after the step down. With html, body, svg and g open, an svg end tag
    // passes g, matches svg and pops both.
    if (stack_[index].ns == ns::html) return processUsingMode(mode_, token);
  }
}

}  // namespace parvane
