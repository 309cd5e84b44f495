// The "in template" insertion mode. Template contents are ordinary children of the template
// element, so this mode only steers which mode the content is parsed in.
#include "html/tree/document_sink.h"
#include "html/tree/tree_builder.h"

namespace parvane {

// Picks the parsing mode for a template's content from the first start tag that reveals its kind,
// records that mode and runs the same token again under it. Text, comments, doctypes and head-type
// tags go to inBody or inHead with the recorded mode left alone, and end tags other than
// template's are dropped. Switching needs a non-empty templateModes_.
void TreeBuilder::inTemplate(TreeToken& token) {
  auto switchTo = [this, &token](InsertionMode mode) {
    // Replaces the top entry instead of adding one, so the single pop at end of file still
    // balances.
    templateModes_.pop_back();
    templateModes_.push_back(mode);
    mode_ = mode;
    processToken(token);
  };
  switch (token.type) {
    case TokenType::Characters:
    case TokenType::Comment:
    case TokenType::Doctype:
      return inBody(token);
    case TokenType::StartTag:
      switch (token.tagId) {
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
        case Tag::caption:
        case Tag::colgroup:
        case Tag::tbody:
        case Tag::tfoot:
        case Tag::thead:
          return switchTo(InsertionMode::InTable);
        case Tag::col:
          return switchTo(InsertionMode::InColumnGroup);
        case Tag::tr:
          return switchTo(InsertionMode::InTableBody);
        case Tag::td:
        case Tag::th:
          return switchTo(InsertionMode::InRow);
        default:
          return switchTo(InsertionMode::InBody);
      }
    case TokenType::EndTag:
      if (token.tagId == Tag::template_) return inHead(token);
      return;
    case TokenType::EndOfFile:
      // No template on the stack means the template is only the fragment's context.
      if (!hasOnStack(Tag::template_)) return stopParsing();
      popUntil(Tag::template_);
      clearFormattingToLastMarker();
      // Must come before the reset, which reads the top entry for an enclosing template.
      templateModes_.pop_back();
      resetInsertionMode();
      return processToken(token);
  }
}

}  // namespace parvane
