/*
 * Turns an HTML document into plain text by walking its tree in document order. An element gets a
 * role from its tag name, namespace, hidden state and inline display, and that role decides what
 * the writer is told when the element opens, before its children, and when it closes, after them.
 * The writer looks after spacing, wrapping and line prefixes, while the walk keeps list numbers,
 * cell counts and the depth of preformatted text. A capture, prefix or preformatted level started
 * by open must be ended by close for the same frame, or all later text is affected.
 */
#include "inline/text/plain_text.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>
#include <vector>

#include "base/ascii_case.h"
#include "css/declarations.h"
#include "html/parser.h"
#include "inline/text/plain_text_writer.h"
#include "parvane/options.h"

namespace parvane {

namespace {

// What an element stands for in the text.
enum class Role {
  // Leaves out the element and everything under it, since visit pushes no frame for it.
  Hidden,
  Inline,
  Block,
  Paragraph,
  Heading,
  UnorderedList,
  OrderedList,
  ListItem,
  Row,
  Cell,
  Break,
  Image,
  Link,
  Preformatted,
  Quote,
  Rule,
};

bool isOneOf(Atom name, std::initializer_list<Atom> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The value of the style attribute's winning display declaration, the last !important one or
// else the last, without white space around it; empty when there is none.
std::string_view displayOf(std::string_view style) {
  std::string_view display;
  bool important = false;
  css::DeclarationParser declarations = css::parseDeclarations(style);
  while (std::optional<css::DeclarationItem> item = declarations.next()) {
    const css::Declaration* declaration = std::get_if<css::Declaration>(&*item);
    if (declaration == nullptr || !equalsIgnoringAsciiCase(declaration->name, "display")) continue;
    bool isImportant = css::isImportant(declaration->value);
    // A plain declaration cannot displace an important one, whatever their order: "display: none
    // !important; display: block" gives "none".
    if (important && !isImportant) continue;
    important = isImportant;
    std::string_view value = css::importantStripped(declaration->value);
    std::size_t start = value.find_first_not_of(" \t\n\r\f");
    display = start == std::string_view::npos
                  ? std::string_view()
                  : value.substr(start, value.find_last_not_of(" \t\n\r\f") + 1 - start);
  }
  return display;
}

bool isInlineDisplay(std::string_view display) {
  for (std::string_view kind :
       {"inline", "inline-block", "inline-flex", "inline-grid", "inline-table", "contents"}) {
    if (equalsIgnoringAsciiCase(display, kind)) return true;
  }
  return false;
}

// The role of an element whose style attribute sets its display: what the tag name says, or a
// block for an inline element displayed as a block, a cell or a row, or the reverse.
Role displayedRole(Role role, std::string_view display) {
  if (display.empty()) return role;
  // Tested before the role is looked at, so "none" hides a heading or a list item as well as a
  // block.
  if (equalsIgnoringAsciiCase(display, "none")) return Role::Hidden;
  if (role == Role::Block && isInlineDisplay(display)) return Role::Inline;
  // Roles with a meaning of their own keep it: an h1 displayed inline is still a heading. What
  // goes on from here is inline by its tag, so a span with "flex" becomes a block.
  if (role != Role::Inline) return role;
  if (equalsIgnoringAsciiCase(display, "table-cell")) return Role::Cell;
  if (equalsIgnoringAsciiCase(display, "table-row")) return Role::Row;
  return isInlineDisplay(display) ? Role::Inline : Role::Block;
}

bool hidden(const ElementData& element) {
  // The attribute's presence is enough; its value is not read, so hidden="false" hides too.
  if (element.attribute(atoms::hidden) != nullptr) return true;
  const std::string_view* type = element.attribute(atoms::type);
  return type != nullptr && element.name.local == atoms::input &&
         equalsIgnoringAsciiCase(*type, "hidden");
}

Role roleByName(const ElementData& element) {
  Atom name = element.name.local;
  if (isOneOf(name,
              {atoms::head,     atoms::script,  atoms::style,  atoms::template_, atoms::title,
               atoms::noscript, atoms::meta,    atoms::link,   atoms::base,      atoms::datalist,
               atoms::audio,    atoms::video,   atoms::canvas, atoms::iframe,    atoms::frame,
               atoms::noframes, atoms::noembed, atoms::param,  atoms::source,    atoms::track,
               atoms::desc}) ||
      hidden(element)) {
    return Role::Hidden;
  }
  // Comes after the hidden names, which therefore apply in every namespace, and before the HTML
  // ones, so that an SVG "a" or "p" is not taken for a link or a paragraph.
  if (element.name.ns != ns::html) return Role::Inline;
  if (isOneOf(name, {atoms::h1, atoms::h2, atoms::h3, atoms::h4, atoms::h5, atoms::h6})) {
    return Role::Heading;
  }
  if (name == atoms::p) return Role::Paragraph;
  if (name == atoms::blockquote) return Role::Quote;
  if (isOneOf(name, {atoms::ul, atoms::menu, atoms::dir})) return Role::UnorderedList;
  if (name == atoms::ol) return Role::OrderedList;
  if (name == atoms::li) return Role::ListItem;
  if (name == atoms::tr) return Role::Row;
  if (isOneOf(name, {atoms::td, atoms::th})) return Role::Cell;
  if (name == atoms::br) return Role::Break;
  if (name == atoms::img) return Role::Image;
  if (name == atoms::a) return Role::Link;
  if (isOneOf(name, {atoms::pre, atoms::listing, atoms::xmp, atoms::plaintext, atoms::textarea})) {
    return Role::Preformatted;
  }
  if (name == atoms::hr) return Role::Rule;
  if (isOneOf(name,
              {atoms::address,  atoms::article,    atoms::aside,  atoms::center, atoms::dd,
               atoms::details,  atoms::dialog,     atoms::div,    atoms::dl,     atoms::dt,
               atoms::fieldset, atoms::figcaption, atoms::figure, atoms::footer, atoms::form,
               atoms::header,   atoms::hgroup,     atoms::legend, atoms::main,   atoms::nav,
               atoms::section,  atoms::summary,    atoms::search, atoms::table,  atoms::caption,
               atoms::thead,    atoms::tbody,      atoms::tfoot,  atoms::option, atoms::optgroup,
               atoms::body,     atoms::html})) {
    return Role::Block;
  }
  return Role::Inline;
}

Role roleOf(const ElementData& element) {
  Role role = roleByName(element);
  // Returning before the style is read means that an inline "display: block" cannot bring a script
  // or a hidden element into the text.
  if (role == Role::Hidden) return role;
  const std::string_view* style = element.attribute(atoms::style);
  return style == nullptr ? role : displayedRole(role, displayOf(*style));
}

// The address a link's text is followed by; empty for links within the page and scripts.
std::string_view shownAddress(const ElementData& element) {
  const std::string_view* href = element.attribute(atoms::href);
  if (href == nullptr) return {};
  std::string_view address = *href;
  std::size_t start = address.find_first_not_of(" \t\n\r\f");
  if (start == std::string_view::npos) return {};
  address = address.substr(start, address.find_last_not_of(" \t\n\r\f") + 1 - start);
  // An empty result makes open start no capture, and close then adds nothing after the link's
  // text.
  if (address.starts_with('#') || startsWithIgnoringAsciiCase(address, "javascript:")) return {};
  return address;
}

// The address without what a reader leaves out when writing it as text: the scheme and a final
// slash.
std::string_view bareAddress(std::string_view address) {
  // The loop stops at the first match, so one scheme at most is taken off.
  for (std::string_view scheme : {"mailto:", "tel:", "https://", "http://"}) {
    if (startsWithIgnoringAsciiCase(address, scheme)) {
      address.remove_prefix(scheme.size());
      break;
    }
  }
  if (address.ends_with('/')) address.remove_suffix(1);
  return address;
}

// Both sides are stripped, so a link that reads "123" and leads to "tel:123" counts as the same
// and its address is not repeated.
bool sameAddress(std::string_view text, std::string_view address) {
  return equalsAsciiCaseInsensitive(bareAddress(text), bareAddress(address));
}

std::optional<long> integerAttribute(const ElementData& element, std::string_view name) {
  for (const ElementAttribute& attribute : element.attributes) {
    if (attribute.name.local.view() != name) continue;
    std::string_view text = attribute.value;
    std::size_t start = text.find_first_not_of(" \t\n\r\f");
    if (start == std::string_view::npos) return std::nullopt;
    text.remove_prefix(start);
    long value = 0;
    // Reads a leading number and ignores what follows it, so "7th" gives 7. A plus sign, a missing
    // number or one too large for a long gives none, and the caller keeps its own number. The
    // first attribute of that name settles the matter, even when it is malformed.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data()) return std::nullopt;
    return value;
  }
  return std::nullopt;
}

// The blank lines that set an element apart before and after it; none for an element that
// stands within a line.
std::optional<std::size_t> blankLinesAround(Role role) {
  switch (role) {
    case Role::Block:
    case Role::Row:
    case Role::UnorderedList:
    case Role::OrderedList:
    case Role::ListItem:
    case Role::Rule:
      // Zero still ends the line, because blockBoundary asks for one line feed more than the blank
      // lines it is given.
      return 0;
    case Role::Paragraph:
    case Role::Heading:
    case Role::Quote:
    case Role::Preformatted:
      return 1;
    default:
      return std::nullopt;
  }
}

// One open element of the walk.
struct Frame {
  NodeId element;
  // The child to visit next; kNoNode means that the children are done and the frame can be closed.
  NodeId next;
  Role role;
  long counter = 0;  // lists: the next item's number; rows: the cells written so far
  // Set when open started a capture for this element, and tells close that it has one to end.
  bool captured = false;
};

class PlainTextWalk {
 public:
  PlainTextWalk(const Document& document, const PlainTextOptions& options)
      : document_(document), width_(options.wordwrap), writer_(options.wordwrap) {}

  // The stack of frames takes the place of recursion, so a deeply nested document uses heap memory
  // rather than call stack. The document node's frame is pushed without a call to open; its Block
  // role leaves close nothing to undo.
  std::string run() {
    frames_.push_back({kDocumentNode, document_.node(kDocumentNode).firstChild(), Role::Block});
    while (!frames_.empty()) {
      Frame& top = frames_.back();
      if (top.next == kNoNode) {
        // Copied because pop_back destroys the frame that top refers to, and close still needs it.
        Frame closed = top;
        frames_.pop_back();
        close(closed);
        continue;
      }
      NodeId child = top.next;
      // Moved on before visit runs, since visit may push a frame, and the vector's growth would
      // leave top dangling.
      top.next = document_.node(child).nextSibling;
      visit(child);
    }
    return writer_.finish();
  }

 private:
  void visit(NodeId id) {
    const Node& node = document_.node(id);
    if (const TextData* text = node.asText()) {
      if (preformatted_ > 0) {
        writer_.preformatted(text->text);
      } else {
        writer_.text(text->text);
      }
      return;
    }
    const ElementNodeData* element = node.asElement();
    if (element == nullptr) return;
    Role role = roleOf(element->element);
    if (role == Role::Hidden) return;
    Frame frame{id, node.firstChild(), role};
    // Runs before the frame is pushed, so that enclosingList and enclosingRow see ancestors only
    // and their pointers into frames_ stay valid while open uses them. The counter and the
    // captured flag that open sets are then part of the copy that is pushed.
    open(frame, element->element);
    frames_.push_back(frame);
  }

  void open(Frame& frame, const ElementData& element) {
    if (std::optional<std::size_t> blankLines = blankLinesAround(frame.role)) {
      writer_.blockBoundary(*blankLines);
    }
    switch (frame.role) {
      case Role::Heading:
        // Only h1 and h2 are underlined, so the text of lower headings need not be collected.
        frame.captured = element.name.local == atoms::h1 || element.name.local == atoms::h2;
        if (frame.captured) writer_.startCapture();
        break;
      case Role::Quote:
        writer_.pushPrefix("> ", "> ");
        break;
      case Role::OrderedList:
        frame.counter = integerAttribute(element, "start").value_or(1);
        break;
      case Role::ListItem: {
        std::string marker = "* ";
        // The nearest list decides, so an item of a ul inside an ol gets "* ". With start="5" the
        // items are "5. " and "6. "; an item with value="10" then gets "10. " and the one after it
        // "11. ".
        if (Frame* list = enclosingList(); list != nullptr && list->role == Role::OrderedList) {
          if (std::optional<long> value = integerAttribute(element, "value"))
            list->counter = *value;
          marker = std::to_string(list->counter++) + ". ";
        }
        // Later lines of the item line up under its text: "10. " gives four spaces. It has to be
        // built before the marker is moved away.
        std::string indent(marker.size(), ' ');
        writer_.pushPrefix(std::move(marker), std::move(indent));
        break;
      }
      case Role::Cell:
        // The first cell finds the counter at 0 and asks for no space; each later cell of the row
        // does, which keeps their texts apart on the shared line.
        if (Frame* row = enclosingRow(); row != nullptr && row->counter++ > 0) writer_.space();
        break;
      case Role::Break:
        writer_.lineBreak();
        break;
      case Role::Image:
        if (const std::string_view* alt = element.attribute(atoms::alt)) writer_.text(*alt);
        break;
      case Role::Link:
        // An enclosing h1 may be capturing at the same time. Captures nest as the elements do, so
        // the last one started is the first to end.
        frame.captured = !shownAddress(element).empty();
        if (frame.captured) writer_.startCapture();
        break;
      case Role::Preformatted:
        // A depth rather than a flag: when a textarea inside a pre closes, the rest of the pre
        // must still be preformatted.
        ++preformatted_;
        break;
      case Role::Rule:
        // Without wrapping the rule is 40 dashes; a width of 30 gives 30, and a width of 80 gives
        // 40.
        writer_.text(std::string(width_ == 0 ? 40 : std::min<std::size_t>(width_, 40), '-'));
        break;
      default:
        break;
    }
  }

  void close(const Frame& frame) {
    switch (frame.role) {
      case Role::Heading:
        if (frame.captured) underline(writer_.endCapture(), frame.element);
        break;
      case Role::Quote:
      case Role::ListItem:
        writer_.popPrefix();
        break;
      case Role::Link:
        if (frame.captured) {
          // Ended before the address is written, so the comparison sees the link's own text alone.
          // A capture still open around the link receives the address too, so the underline of an
          // h1 covers it.
          std::string text = writer_.endCapture();
          std::string_view address = shownAddress(elementData(frame.element));
          // A link without text, such as one around an image with no alt, is shown by its address
          // alone; otherwise an address that differs from the text follows in parentheses.
          if (text.empty()) {
            writer_.text(address);
          } else if (!sameAddress(text, address)) {
            writer_.space();
            writer_.text("(" + std::string(address) + ")");
          }
        }
        break;
      case Role::Preformatted:
        --preformatted_;
        break;
      default:
        break;
    }
    // Comes after the switch so that an underline stands right below its heading: a boundary of
    // one blank line set earlier would come between the two.
    if (std::optional<std::size_t> blankLines = blankLinesAround(frame.role)) {
      writer_.blockBoundary(*blankLines);
    }
  }

  // h1 is underlined with "=", h2 with "-", as far as the heading's text reaches.
  void underline(const std::string& heading, NodeId element) {
    if (heading.empty()) return;
    std::size_t length = PlainTextWriter::displayWidth(heading);
    // A heading of 100 characters wraps at a width of 80, so its underline stops at 80; with width
    // 0 nothing wraps and the full length is used.
    if (width_ != 0) length = std::min(length, width_);
    writer_.blockBoundary(0);
    writer_.text(std::string(length, elementData(element).name.local == atoms::h1 ? '=' : '-'));
  }

  // The id must belong to an element, as the result of asElement is used unchecked. Link and
  // Heading frames meet this, since visit makes them from elements.
  const ElementData& elementData(NodeId id) const {
    return document_.node(id).asElement()->element;
  }

  Frame* enclosingList() {
    for (auto frame = frames_.rbegin(); frame != frames_.rend(); ++frame) {
      if (frame->role == Role::UnorderedList || frame->role == Role::OrderedList) return &*frame;
    }
    return nullptr;
  }

  Frame* enclosingRow() {
    for (auto frame = frames_.rbegin(); frame != frames_.rend(); ++frame) {
      if (frame->role == Role::Row) return &*frame;
      // A cell met before any row means that the new cell sits inside another cell, and it must
      // not count among the cells of the outer row.
      if (frame->role == Role::Cell) return nullptr;
    }
    return nullptr;
  }

  const Document& document_;
  std::size_t width_;
  PlainTextWriter writer_;
  std::vector<Frame> frames_;
  int preformatted_ = 0;
};

}  // namespace

std::string plainTextOf(const Document& document, const PlainTextOptions& options) {
  return PlainTextWalk(document, options).run();
}

Result<std::string> toPlainText(std::string_view html, const PlainTextOptions& options) {
  constexpr std::size_t kNodesPerInputByte = 8;
  constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();
  // The division tests for overflow before the multiplication is done. An input of 1000 bytes may
  // have 8000 nodes beyond the fixed allowance; one too large to compute gets the greatest limit.
  std::size_t nodeLimit = html.size() > (kMax - kTreeNodeAllowance) / kNodesPerInputByte
                              ? kMax
                              : kTreeNodeAllowance + html.size() * kNodesPerInputByte;
  // The lifetime argument holds because html outlives this local document, and the returned string
  // owns its text.
  Document document =
      parseHtml(html, std::min<std::size_t>(html.size(), 1024), ParseMode::WholeDocument, nodeLimit,
                InputLifetime::OutlivesDocument);
  // Checked before the walk, so a tree that went over the limit gives an error and not partial
  // text.
  if (document.nodeLimitExceeded()) return InlinerError::treeTooLarge(nodeLimit, html.size());
  return plainTextOf(document, options);
}

}  // namespace parvane
