// The table insertion modes: in table, in table text, in caption, in column group, in table
// body, in row and in cell.
#include "html/tree/document_sink.h"
#include "html/tree/tree_builder.h"

namespace parvane {

namespace {
// Parses table structure, with one method per nesting level from the table down to the cell. A tag
// that belongs to an outer level closes the current level, sets mode_ to the next one out and is
// reprocessed, so it climbs one level at a time; a tag that needs a missing level creates it and
// is reprocessed inwards. What a row or section method does not recognize falls back to inTable,
// and from there to inBody with foster parenting; captions and cells use inBody directly. Scope
// checks come before the pops, since the close helpers assume that their element is open.
bool isHiddenInput(const TreeToken& token) {
  for (const TokenAttribute& attribute : token.tag->attributes()) {
    if (attribute.name == "type") return equalsIgnoringAsciiCase(attribute.valueView(), "hidden");
  }
  return false;
}
}  // namespace

void TreeBuilder::inTableAnythingElse(TreeToken& token) {
  // The flag makes inBody place misplaced content in front of the table instead of inside it. It
  // covers just this call; left on, it would affect later insertions too.
  fosterParenting_ = true;
  inBody(token);
  fosterParenting_ = false;
}

void TreeBuilder::inTable(TreeToken& token) {
  switch (token.type) {
    case TokenType::Characters: {
      const OpenElement& current = currentNode();
      // Foreign elements map to Tag::count and so never pass for a table element.
      Tag t = current.ns == ns::html ? tagOf(current.local) : Tag::count;
      if (t == Tag::table || t == Tag::tbody || t == Tag::template_ || t == Tag::tfoot ||
          t == Tag::thead || t == Tag::tr) {
        // The tokenizer hands over all text up to the next tag as one token, so the in table
        // text mode would see just this token before "anything else": decide at once, unless
        // NULs have to be dropped first.
        if (token.text.find('\0') == std::string_view::npos) {
          // Whitespace stays in the table. Text with anything else in it is foster parented whole,
          // so " x " moves out together with its spaces.
          if (leadingWhitespace(token.text) == token.text.size()) {
            return insertCharacters(token.text);
          }
          return inTableAnythingElse(token);
        }
        pendingTableText_.clear();
        pendingTableTextHasNonWhitespace_ = false;
        // inTable also runs on behalf of the section and row modes, so the mode to return to may
        // be InTableBody or InRow rather than InTable.
        originalMode_ = mode_;
        mode_ = InsertionMode::InTableText;
        return inTableText(token);
      }
      return inTableAnythingElse(token);
    }
    case TokenType::Comment:
      return insertComment(token.text);
    case TokenType::Doctype:
      return;
    case TokenType::EndOfFile:
      return inBody(token);
    case TokenType::StartTag:
      switch (token.tagId) {
        case Tag::caption:
          // Pops stray elements so that the caption becomes a child of the table. The template and
          // html entries stop the pops where no table is open, as in a template's content or a
          // fragment.
          clearStackBackTo({Tag::table, Tag::template_, Tag::html});
          // Formatting opened in the caption ends with it: inCaption clears the list back to this
          // marker.
          pushFormattingMarker();
          insertHtmlElement(token);
          mode_ = InsertionMode::InCaption;
          return;
        case Tag::colgroup:
          clearStackBackTo({Tag::table, Tag::template_, Tag::html});
          insertHtmlElement(token);
          mode_ = InsertionMode::InColumnGroup;
          return;
        case Tag::col:
          clearStackBackTo({Tag::table, Tag::template_, Tag::html});
          insertHtmlElement(syntheticStartTag(atoms::colgroup));
          mode_ = InsertionMode::InColumnGroup;
          return processToken(token);
        case Tag::tbody:
        case Tag::tfoot:
        case Tag::thead:
          clearStackBackTo({Tag::table, Tag::template_, Tag::html});
          insertHtmlElement(token);
          mode_ = InsertionMode::InTableBody;
          return;
        case Tag::td:
        case Tag::th:
        case Tag::tr:
          clearStackBackTo({Tag::table, Tag::template_, Tag::html});
          // For a td directly in a table, the tbody is added here, inTableBody then adds the tr,
          // and inRow finally inserts the td itself.
          insertHtmlElement(syntheticStartTag(atoms::tbody));
          mode_ = InsertionMode::InTableBody;
          return processToken(token);
        case Tag::table:
          if (!hasInScope(Tag::table, Scope::Table)) return;
          // A table tag directly inside a table closes the open one, and the token then starts a
          // new table in whatever mode the remaining stack gives.
          popUntil(Tag::table);
          resetInsertionMode();
          return processToken(token);
        case Tag::style:
        case Tag::script:
        case Tag::template_:
          return inHead(token);
        case Tag::input:
          // A hidden input can stay in the table as it shows nothing; a visible one is foster
          // parented.
          if (!isHiddenInput(token)) break;
          insertHtmlElement(token);
          popOpenElement();
          return;
        case Tag::form:
          if (hasOnStack(Tag::template_) || formElement_ != kNoNode) return;
          // The form is popped at once and gets no children here, but formElement_ keeps pointing
          // to it, so a second form tag is ignored until the form is ended.
          formElement_ = insertHtmlElement(token);
          popOpenElement();
          return;
        default:
          break;
      }
      break;
    case TokenType::EndTag:
      switch (token.tagId) {
        case Tag::table:
          if (!hasInScope(Tag::table, Scope::Table)) return;
          popUntil(Tag::table);
          // The table may itself sit in a cell, a template or the body, so the mode is derived
          // again from the stack.
          resetInsertionMode();
          return;
        case Tag::body:
        case Tag::caption:
        case Tag::col:
        case Tag::colgroup:
        case Tag::html:
        case Tag::tbody:
        case Tag::td:
        case Tag::tfoot:
        case Tag::th:
        case Tag::thead:
        case Tag::tr:
          return;
        case Tag::template_:
          return inHead(token);
        default:
          break;
      }
      break;
  }
  inTableAnythingElse(token);
}

// Works in two phases: character tokens are only buffered, and the first token of another type
// flushes the buffer, restores the earlier mode and is then handled there.
void TreeBuilder::inTableText(TreeToken& token) {
  if (token.type == TokenType::Characters) {
    // NULs are dropped; the rest is buffered a run at a time.
    std::string_view text = token.text;
    while (!text.empty()) {
      // Without a NUL, nul is npos and substr takes the whole rest. A text of "a", NUL and "b"
      // gives the runs "a" and "b", and the buffer ends up as "ab".
      std::size_t nul = text.find('\0');
      std::string_view run = text.substr(0, nul);
      if (!pendingTableTextHasNonWhitespace_ && leadingWhitespace(run) != run.size()) {
        pendingTableTextHasNonWhitespace_ = true;
      }
      pendingTableText_.append(run);
      if (nul == std::string_view::npos) break;
      text.remove_prefix(nul + 1);
    }
    return;
  }
  // The buffer can be empty if the text held nothing but NULs.
  if (!pendingTableText_.empty()) {
    // Text with anything but whitespace in it is foster parented, as in the in table mode's
    // "anything else" entry.
    // Inserting text never comes back to this mode, so the buffer can be handed over as is.
    if (pendingTableTextHasNonWhitespace_) {
      TreeToken characters;
      characters.type = TokenType::Characters;
      characters.text = pendingTableText_;
      inTableAnythingElse(characters);
    } else {
      insertCharacters(pendingTableText_);
    }
    // Cleared only after the insertion, because the token above merely views this buffer.
    pendingTableText_.clear();
  }
  mode_ = originalMode_;
  processToken(token);
}

void TreeBuilder::inCaption(TreeToken& token) {
  bool closesCaption = token.isEnd(Tag::caption) || token.isEnd(Tag::table);
  if (token.type == TokenType::StartTag) {
    switch (token.tagId) {
      case Tag::caption:
      case Tag::col:
      case Tag::colgroup:
      case Tag::tbody:
      case Tag::td:
      case Tag::tfoot:
      case Tag::th:
      case Tag::thead:
      case Tag::tr:
        closesCaption = true;
        break;
      default:
        break;
    }
  }
  if (closesCaption) {
    // With no caption in table scope, as can happen in a fragment, the tag has nothing to close
    // and is dropped.
    if (!hasInScope(Tag::caption, Scope::Table)) return;
    generateImpliedEndTags();
    popUntil(Tag::caption);
    clearFormattingToLastMarker();
    mode_ = InsertionMode::InTable;
    // The caption's own end tag is used up by closing it; the others still have work to do in the
    // table.
    if (!token.isEnd(Tag::caption)) processToken(token);
    return;
  }
  // These end tags are dropped here because inBody could otherwise act on them, for example by
  // ending the body.
  if (token.type == TokenType::EndTag) {
    switch (token.tagId) {
      case Tag::body:
      case Tag::col:
      case Tag::colgroup:
      case Tag::html:
      case Tag::tbody:
      case Tag::td:
      case Tag::tfoot:
      case Tag::th:
      case Tag::thead:
      case Tag::tr:
        return;
      default:
        break;
    }
  }
  inBody(token);
}

void TreeBuilder::inColumnGroup(TreeToken& token) {
  switch (token.type) {
    case TokenType::Characters:
      // The standard handles one character at a time. With a template as the current node,
      // each character that is not whitespace is ignored on its own, and the whitespace after
      // it is still inserted.
      while (insertLeadingWhitespace(token)) {
        // In a colgroup the remaining text is kept for the tail, which closes the colgroup and
        // reprocesses it in the table.
        if (currentIs(Tag::colgroup)) break;
        // Drops a whole character, which may be several bytes long. In a template, " a b" thus
        // inserts two spaces and loses both letters.
        token.text.remove_prefix(firstCharacterLength(token.text));
      }
      if (token.text.empty()) return;
      break;
    case TokenType::Comment:
      return insertComment(token.text);
    case TokenType::Doctype:
      return;
    case TokenType::StartTag:
      if (token.tagId == Tag::html) return inBody(token);
      if (token.tagId == Tag::col) {
        insertHtmlElement(token);
        popOpenElement();
        return;
      }
      if (token.tagId == Tag::template_) return inHead(token);
      break;
    case TokenType::EndTag:
      if (token.tagId == Tag::colgroup) {
        // In a template the current node may not be a colgroup, and then there is nothing to
        // close.
        if (!currentIs(Tag::colgroup)) return;
        popOpenElement();
        mode_ = InsertionMode::InTable;
        return;
      }
      if (token.tagId == Tag::col) return;
      if (token.tagId == Tag::template_) return inHead(token);
      break;
    case TokenType::EndOfFile:
      return inBody(token);
  }
  // Ignoring the token here also avoids popping a template that is the current node.
  if (!currentIs(Tag::colgroup)) return;
  popOpenElement();
  mode_ = InsertionMode::InTable;
  processToken(token);
}

void TreeBuilder::inTableBody(TreeToken& token) {
  auto clearToTableBody = [this] {
    clearStackBackTo({Tag::tbody, Tag::tfoot, Tag::thead, Tag::template_, Tag::html});
  };
  // Clearing first makes the section the current node, so the single pop removes it. The callers
  // check that a section is in scope; without one the pop would hit a template or the root.
  auto closeTableBody = [this, &clearToTableBody] {
    clearToTableBody();
    popOpenElement();
    mode_ = InsertionMode::InTable;
  };
  if (token.type == TokenType::StartTag) {
    switch (token.tagId) {
      case Tag::tr:
        clearToTableBody();
        insertHtmlElement(token);
        mode_ = InsertionMode::InRow;
        return;
      case Tag::th:
      case Tag::td:
        clearToTableBody();
        // A cell directly in a section gets an implied row, and inRow then inserts the cell.
        insertHtmlElement(syntheticStartTag(atoms::tr));
        mode_ = InsertionMode::InRow;
        return processToken(token);
      case Tag::caption:
      case Tag::col:
      case Tag::colgroup:
      case Tag::tbody:
      case Tag::tfoot:
      case Tag::thead:
        // Any kind of section will do, as a tbody tag also closes an open thead.
        if (!hasAnyInScope({Tag::tbody, Tag::thead, Tag::tfoot}, Scope::Table)) return;
        closeTableBody();
        return processToken(token);
      default:
        break;
    }
  } else if (token.type == TokenType::EndTag) {
    switch (token.tagId) {
      case Tag::tbody:
      case Tag::tfoot:
      case Tag::thead:
        if (!hasInScope(token.tagId, Scope::Table)) return;
        closeTableBody();
        return;
      case Tag::table:
        if (!hasAnyInScope({Tag::tbody, Tag::thead, Tag::tfoot}, Scope::Table)) return;
        closeTableBody();
        // With the section closed, the table end tag goes on to inTable, which closes the table
        // itself.
        return processToken(token);
      case Tag::body:
      case Tag::caption:
      case Tag::col:
      case Tag::colgroup:
      case Tag::html:
      case Tag::td:
      case Tag::th:
      case Tag::tr:
        return;
      default:
        break;
    }
  }
  inTable(token);
}

void TreeBuilder::inRow(TreeToken& token) {
  auto clearToRow = [this] { clearStackBackTo({Tag::tr, Tag::template_, Tag::html}); };
  // As with sections, the row must be in table scope before this runs, so that the pop removes a
  // tr.
  auto closeRow = [this, &clearToRow] {
    clearToRow();
    popOpenElement();
    mode_ = InsertionMode::InTableBody;
  };
  if (token.type == TokenType::StartTag) {
    switch (token.tagId) {
      case Tag::th:
      case Tag::td:
        clearToRow();
        insertHtmlElement(token);
        mode_ = InsertionMode::InCell;
        // Keeps formatting inside the cell; both ways of closing a cell clear the list back to
        // this marker.
        pushFormattingMarker();
        return;
      case Tag::caption:
      case Tag::col:
      case Tag::colgroup:
      case Tag::tbody:
      case Tag::tfoot:
      case Tag::thead:
      case Tag::tr:
        if (!hasInScope(Tag::tr, Scope::Table)) return;
        closeRow();
        // A new tr closes the current row here and is then opened as its sibling by inTableBody.
        return processToken(token);
      default:
        break;
    }
  } else if (token.type == TokenType::EndTag) {
    switch (token.tagId) {
      case Tag::tr:
        if (!hasInScope(Tag::tr, Scope::Table)) return;
        closeRow();
        return;
      case Tag::table:
        if (!hasInScope(Tag::tr, Scope::Table)) return;
        closeRow();
        return processToken(token);
      case Tag::tbody:
      case Tag::tfoot:
      case Tag::thead:
        // Both the named section and a row must be open: the row is closed here, the section when
        // the token is reprocessed.
        if (!hasInScope(token.tagId, Scope::Table) || !hasInScope(Tag::tr, Scope::Table)) return;
        closeRow();
        return processToken(token);
      case Tag::body:
      case Tag::caption:
      case Tag::col:
      case Tag::colgroup:
      case Tag::html:
      case Tag::td:
      case Tag::th:
        return;
      default:
        break;
    }
  }
  inTable(token);
}

// Closes the nearest cell whether it is a td or a th, for tags that end a cell without naming it.
// Callers make sure that a cell is open, since otherwise the loop would empty the stack.
void TreeBuilder::closeCell() {
  generateImpliedEndTags();
  while (!stack_.empty()) {
    bool cell = currentIs(Tag::td) || currentIs(Tag::th);
    popOpenElement();
    if (cell) break;
  }
  clearFormattingToLastMarker();
  mode_ = InsertionMode::InRow;
}

void TreeBuilder::inCell(TreeToken& token) {
  if (token.type == TokenType::EndTag) {
    switch (token.tagId) {
      case Tag::td:
      case Tag::th:
        // The name has to match here: a th end tag does not close a td.
        if (!hasInScope(token.tagId, Scope::Table)) return;
        generateImpliedEndTags();
        popUntil(token.tagId);
        clearFormattingToLastMarker();
        mode_ = InsertionMode::InRow;
        return;
      case Tag::body:
      case Tag::caption:
      case Tag::col:
      case Tag::colgroup:
      case Tag::html:
        return;
      case Tag::table:
      case Tag::tbody:
      case Tag::tfoot:
      case Tag::thead:
      case Tag::tr:
        if (!hasInScope(token.tagId, Scope::Table)) return;
        closeCell();
        // A table end tag in a cell closes the cell here, then the row, the section and the table,
        // as mode_ moves outwards with each pass.
        return processToken(token);
      default:
        break;
    }
  } else if (token.type == TokenType::StartTag) {
    switch (token.tagId) {
      case Tag::caption:
      case Tag::col:
      case Tag::colgroup:
      case Tag::tbody:
      case Tag::td:
      case Tag::tfoot:
      case Tag::th:
      case Tag::thead:
      case Tag::tr:
        // The new td, tr or section tag needs an open cell to close; in a fragment there may be
        // none, and the tag is dropped.
        if (!hasAnyInScope({Tag::td, Tag::th}, Scope::Table)) return;
        closeCell();
        return processToken(token);
      default:
        break;
    }
  }
  // Other content is ordinary body content inside the cell, so foster parenting is not switched
  // on.
  inBody(token);
}

}  // namespace parvane
