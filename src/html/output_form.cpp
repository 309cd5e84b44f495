#include "html/output_form.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "base/utf8_text.h"

namespace parvane {
namespace {

// The code point that starts at `bytes[at]`, a non-ASCII byte, and the bytes it takes; a byte
// that starts no valid sequence is U+FFFD, as a browser decodes it.
std::pair<char32_t, std::size_t> decodeAt(std::string_view bytes, std::size_t at) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  unsigned char lead = byte(at);
  std::size_t length = lead >= 0xF0 && lead <= 0xF4   ? 4
                       : lead >= 0xE0 && lead <= 0xEF ? 3
                       : lead >= 0xC2 && lead <= 0xDF ? 2
                                                      : 0;
  if (length == 0 || at + length > bytes.size()) return {0xFFFD, 1};
  char32_t cp = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return {0xFFFD, 1};
    cp = (cp << 6) | (byte(at + i) & 0x3F);
  }
  bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
  if (overlong || cp > 0x10FFFF) return {0xFFFD, 1};
  return {cp, length};
}

void appendHex(std::string& out, char32_t cp) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  char digits[8];
  int count = 0;
  do {
    digits[count++] = kDigits[cp & 0xF];
    cp >>= 4;
  } while (cp != 0);
  while (count > 0) out.push_back(digits[--count]);
}

// Non-ASCII characters of `text` as `&#xHEX;`, or with `css` as the CSS escape `\HEX `, whose
// space ends it whatever follows.
void appendAscii(std::string& out, std::string_view text, bool css) {
  std::size_t copied = 0;
  for (std::size_t i = nextNonAscii(text, 0); i < text.size(); i = nextNonAscii(text, i)) {
    out.append(text.data() + copied, i - copied);
    auto [cp, length] = decodeAt(text, i);
    out.append(css ? "\\" : "&#x");
    appendHex(out, cp);
    out.push_back(css ? ' ' : ';');
    i += length;
    copied = i;
  }
  out.append(text.data() + copied, text.size() - copied);
}

// The end of `out` from `from` on, taken out for rewriting.
std::string takeTail(std::string& out, std::size_t from) {
  std::string tail = out.substr(from);
  out.resize(from);
  return tail;
}

bool hasNonAscii(std::string_view text) {
  return nextNonAscii(text, 0) < text.size();
}

// Escaped text or attribute values: XML knows no &nbsp;, and "<" ends no attribute value in
// HTML but is refused in one by XML.
void appendReformedEscaped(std::string& out, std::string_view text, OutputForm form,
                           bool attributeValue) {
  if (!form.xml) return appendAscii(out, text, false);
  std::string xml;
  std::string& target = form.ascii ? xml : out;
  for (std::size_t i = 0; i < text.size();) {
    if (text.compare(i, 6, "&nbsp;") == 0) {
      target.append("&#160;");
      i += 6;
    } else if (attributeValue && text[i] == '<') {
      target.append("&lt;");
      ++i;
    } else {
      target.push_back(text[i++]);
    }
  }
  if (form.ascii) appendAscii(out, xml, false);
}

bool needsEscapedReform(std::string_view text, OutputForm form, bool attributeValue) {
  if (form.ascii && hasNonAscii(text)) return true;
  if (!form.xml) return false;
  return text.find("&nbsp;") != std::string_view::npos ||
         (attributeValue && text.find('<') != std::string_view::npos);
}

}  // namespace

void reformText(std::string& out, std::size_t from, OutputForm form) {
  std::string_view written = std::string_view(out).substr(from);
  if (!needsEscapedReform(written, form, false)) return;
  std::string tail = takeTail(out, from);
  appendReformedEscaped(out, tail, form, false);
}

namespace {

bool isXmlNameByte(unsigned char c, bool first) {
  if (c >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_') return true;
  return !first && ((c >= '0' && c <= '9') || c == '-' || c == '.');
}

// A name XML with namespaces reads: an XML name with at most one ":", inside it.
bool isXmlQualifiedName(std::string_view name) {
  std::size_t colon = name.find(':');
  if (colon != std::string_view::npos &&
      (colon == 0 || colon + 1 == name.size() || name.find(':', colon + 1) != name.npos)) {
    return false;
  }
  for (std::size_t i = 0; i < name.size(); ++i) {
    bool first = i == 0 || i == colon + 1;
    if (i != colon && !isXmlNameByte(static_cast<unsigned char>(name[i]), first)) return false;
  }
  return !name.empty();
}

// One attribute as the serializer writes it: ` name="value"`. A name holds no "=" but as its
// first character, and a value no '"', which is escaped.
struct WrittenAttribute {
  std::string_view name;
  std::string_view value;
};

std::optional<WrittenAttribute> nextAttribute(std::string_view text, std::size_t& at) {
  if (at >= text.size() || text[at] != ' ') return std::nullopt;
  std::size_t equals = text.find('=', at + 2);
  if (equals == std::string_view::npos || equals + 1 >= text.size() || text[equals + 1] != '"') {
    return std::nullopt;
  }
  std::size_t close = text.find('"', equals + 2);
  if (close == std::string_view::npos) return std::nullopt;
  WrittenAttribute attribute{text.substr(at + 1, equals - at - 1),
                             text.substr(equals + 2, close - equals - 2)};
  at = close + 1;
  return attribute;
}

}  // namespace

void reformAttributes(std::string& out, std::size_t from, OutputForm form,
                      std::vector<std::string>& prefixes) {
  std::string_view written = std::string_view(out).substr(from);
  bool rewrite = needsEscapedReform(written, form, true);
  if (form.xml) {
    std::size_t at = 0;
    while (std::optional<WrittenAttribute> attribute = nextAttribute(written, at)) {
      if (!isXmlQualifiedName(attribute->name)) {
        rewrite = true;
        continue;
      }
      std::size_t colon = attribute->name.find(':');
      if (colon != std::string_view::npos) prefixes.emplace_back(attribute->name.substr(0, colon));
    }
  }
  if (!rewrite) return;
  std::string tail = takeTail(out, from);
  std::size_t at = 0;
  while (std::optional<WrittenAttribute> attribute = nextAttribute(tail, at)) {
    // XML cannot hold such a name, as `0"` of a stray quote: the attribute is left out.
    if (form.xml && !isXmlQualifiedName(attribute->name)) continue;
    out.push_back(' ');
    out.append(attribute->name);
    out.append("=\"");
    appendReformedEscaped(out, attribute->value, form, true);
    out.push_back('"');
  }
  out.append(tail, std::min(at, tail.size()), std::string::npos);
}

void reformComment(std::string& out, std::size_t from, OutputForm form) {
  std::string_view written = std::string_view(out).substr(from);
  bool xmlChange =
      form.xml && (written.find("--") != std::string_view::npos || written.ends_with('-'));
  if (!xmlChange && !(form.ascii && hasNonAscii(written))) return;
  std::string tail = takeTail(out, from);
  if (form.xml) {
    // XML comments hold no "--" and do not end in "-".
    std::string separated;
    for (char c : tail) {
      if (c == '-' && !separated.empty() && separated.back() == '-') separated.push_back(' ');
      separated.push_back(c);
    }
    if (separated.ends_with('-')) separated.push_back(' ');
    tail = std::move(separated);
  }
  if (form.ascii) {
    appendAscii(out, tail, false);
  } else {
    out.append(tail);
  }
}

void reformRawText(std::string& out, std::size_t from, Atom element, OutputForm form) {
  const bool style = element == atoms::style;
  const bool script = element == atoms::script;
  std::string_view written = std::string_view(out).substr(from);
  if (!style && !script) {
    // Raw text that neither CSS nor JavaScript reads, such as noscript's: as text for XML.
    if (!form.xml) return;
    std::string tail = takeTail(out, from);
    std::string escaped;
    for (char c : tail) {
      if (c == '&')
        escaped.append("&amp;");
      else if (c == '<')
        escaped.append("&lt;");
      else if (c == '>')
        escaped.append("&gt;");
      else
        escaped.push_back(c);
    }
    out.append(escaped);
    return;
  }
  bool ascii = form.ascii && style && hasNonAscii(written);
  bool cdata = form.xml && written.find_first_of("<&") != std::string_view::npos;
  cdata = cdata || (form.xml && written.find("]]>") != std::string_view::npos);
  if (!ascii && !cdata) return;
  std::string tail = takeTail(out, from);
  if (ascii) {
    std::string escaped;
    appendAscii(escaped, tail, true);
    tail = std::move(escaped);
  }
  if (!cdata) {
    out.append(tail);
    return;
  }
  // The section's markers stand in comments, so that an HTML parser, for which the element's
  // text is raw, reads the same CSS or script.
  out.append(style ? "/*<![CDATA[*/" : "//<![CDATA[\n");
  for (std::size_t at = 0;;) {
    std::size_t end = tail.find("]]>", at);
    if (end == std::string::npos) {
      out.append(tail, at, std::string::npos);
      break;
    }
    out.append(tail, at, end + 2 - at).append("]]><![CDATA[");
    at = end + 2;
  }
  out.append(style ? "/*]]>*/" : "\n//]]>");
}

}  // namespace parvane
