#include "test_document.h"

#include <cassert>
#include <string>
#include <vector>

#include "html/parser.h"
#include "match/selection.h"
#include "selectors/match_caches.h"
#include "selectors/parser.h"

namespace parvane::testing {

namespace {

// Also decides where an unquoted attribute value ends, so a value containing a space, a slash or
// an equals sign has to be written in double quotes.
bool isNameChar(char c) {
  return c != ' ' && c != '>' && c != '/' && c != '=' && c != '\n' && c != '\t';
}

class Builder {
 public:
  explicit Builder(std::string_view markup)
      : markup_(markup), document_(Document::withCapacity(16)) {}

  Document build() {
    // The innermost open element is at the back. The Document node stays at the bottom, which is
    // what makes top-level nodes its children.
    std::vector<NodeId> open{kDocumentNode};
    while (pos_ < markup_.size()) {
      if (markup_.substr(pos_, 4) == "<!--") {
        std::size_t end = markup_.find("-->", pos_);
        assert(end != std::string_view::npos);
        NodeId comment = document_.pushComment(markup_.substr(pos_ + 4, end - pos_ - 4));
        document_.append(open.back(), comment);
        pos_ = end + 3;
      } else if (markup_.substr(pos_, 2) == "</") {
        // The name in an end tag is not compared with the open element: `</x>` closes whatever is
        // innermost. Markup must therefore hold one end tag per open element.
        pos_ = markup_.find('>', pos_) + 1;
        open.pop_back();
      } else if (markup_[pos_] == '<') {
        ++pos_;
        bool selfClosing = false;
        NodeId element = readElement(selfClosing);
        document_.append(open.back(), element);
        // Only `/>` keeps an element off the stack. No tag name is void here, so a plain `<br>`
        // would take the following nodes as its children.
        if (!selfClosing) open.push_back(element);
      } else {
        std::size_t end = markup_.find('<', pos_);
        if (end == std::string_view::npos) end = markup_.size();
        NodeId text = document_.pushText(markup_.substr(pos_, end - pos_));
        document_.append(open.back(), text);
        pos_ = end;
      }
    }
    return std::move(document_);
  }

 private:
  std::string_view readName() {
    std::size_t start = pos_;
    while (pos_ < markup_.size() && isNameChar(markup_[pos_])) ++pos_;
    return markup_.substr(start, pos_ - start);
  }

  void skipSpaces() {
    while (pos_ < markup_.size() && (markup_[pos_] == ' ' || markup_[pos_] == '\n')) ++pos_;
  }

  NodeId readElement(bool& selfClosing) {
    std::string_view tag = readName();
    Atom ns = ns::html;
    // The prefix only picks the namespace and is then cut off: `svg:rect` gives the local name
    // `rect` with a null prefix atom.
    if (tag.starts_with("svg:")) {
      ns = ns::svg;
      tag.remove_prefix(4);
    } else if (tag.starts_with("math:")) {
      ns = ns::mathml;
      tag.remove_prefix(5);
    }
    std::vector<ElementAttribute> attributes;
    while (true) {
      skipSpaces();
      if (markup_[pos_] == '>') {
        ++pos_;
        break;
      }
      if (markup_.substr(pos_, 2) == "/>") {
        pos_ += 2;
        selfClosing = true;
        break;
      }
      std::string_view name = readName();
      QualifiedName qualified{ns::none, Atom(), Atom()};
      if (name.starts_with("xlink:")) {
        // Unlike the element prefixes, this one is kept in the name: `xlink:href` becomes local
        // name `href` with prefix `xlink`.
        qualified = {ns::xlink, Atom(), document_.atoms().intern("xlink")};
        name.remove_prefix(6);
      }
      qualified.local = document_.atoms().intern(name);
      // Stays empty for an attribute without an equals sign, such as `hidden`.
      std::string_view value;
      if (markup_[pos_] == '=') {
        ++pos_;
        if (markup_[pos_] == '"') {
          std::size_t end = markup_.find('"', pos_ + 1);
          value = markup_.substr(pos_ + 1, end - pos_ - 1);
          pos_ = end + 1;
        } else {
          value = readName();
        }
      }
      attributes.push_back({qualified, value});
    }
    QualifiedName elementName{ns, document_.atoms().intern(tag), Atom()};
    NodeId id = document_.pushElement(elementName, attributes);
    // Runs before any child is read, so the element list follows the order of the start tags.
    document_.recordElement(id);
    return id;
  }

  std::string_view markup_;
  std::size_t pos_ = 0;
  Document document_;
};

}  // namespace

Document buildDocument(std::string_view markup) {
  return Builder(markup).build();
}

Document parse(std::string_view html) {
  return parseHtml(std::string("<!DOCTYPE html>").append(html), 0, ParseMode::WholeDocument);
}

Document parseFragment(std::string_view html) {
  return parseHtml(html, 0, ParseMode::Fragment);
}

std::string matchingIds(const Document& document, std::string_view selectorText) {
  auto compiled = selectors::parseSelectorList(selectorText, document.atoms());
  if (!compiled) return "invalid";
  // New caches for each call keep the answer independent of earlier selectors, so it can serve as
  // the yardstick for selections that share caches.
  SelectionCaches caches;
  Selection selection = select(document, std::move(compiled).value(), caches);
  std::string ids;
  while (std::optional<ElementView> element = selection.next()) {
    if (!ids.empty()) ids += ' ';
    const std::string_view* id = element->element().attribute(atoms::id);
    ids += id ? *id : "?";
  }
  return ids;
}

}  // namespace parvane::testing
