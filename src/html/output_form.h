#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "base/atoms.h"

namespace parvane {

// How the serialized markup is written besides the HTML serializer's rules.
struct OutputForm {
  // XHTML that an XML parser reads: void elements closed as "<br />", namespaces declared where
  // they change, numeric references where HTML names one (&#160;), "<" escaped in attribute
  // values, the text of style and script elements in CDATA sections when it needs them, and no
  // "--" inside comments.
  bool xml = false;
  // Only ASCII bytes: every other character as a numeric character reference, and in style
  // elements as a CSS escape. Element and attribute names, doctypes and the text of raw-text
  // elements other than style, where neither form means the character, are left as they are.
  bool ascii = false;

  bool isPlainHtml() const { return !xml && !ascii; }
};

// Each rewrites, for `form`, the end of `out` from `from` on, as the HTML serializer wrote it.
// The text of a text node, escaped.
void reformText(std::string& out, std::size_t from, OutputForm form);
// The attributes of a start tag, each as ` name="escaped value"`. In the XML form an attribute
// whose name XML cannot hold is left out, and the prefixes of the others' names are appended to
// `prefixes`.
void reformAttributes(std::string& out, std::size_t from, OutputForm form,
                      std::vector<std::string>& prefixes);
// The text of a comment.
void reformComment(std::string& out, std::size_t from, OutputForm form);
// The text of the raw-text HTML element `element` (style, script, ...), unescaped.
void reformRawText(std::string& out, std::size_t from, Atom element, OutputForm form);

}  // namespace parvane
