/*
 * Translates the declarations of one style attribute into plain HTML attributes appended to an
 * output string. The element's name first decides which groups of attributes can apply. One pass
 * over the declarations then keeps a Winner for each property, and only after that pass are the
 * winners converted and written. The converters return nothing for a value the attribute cannot
 * express, and the write step then leaves the attribute out. Values stay views into the style text
 * or into literals until they are escaped into the output.
 */
#include "inline/mail/mail_attributes.h"

#include <optional>

#include "base/ascii_case.h"
#include "css/declarations.h"
#include "css/named_colors.h"
#include "css/tokenizer.h"
#include "css/white_space.h"
#include "html/escape.h"

namespace parvane {
namespace {

bool isOneOf(Atom name, std::initializer_list<Atom> names) {
  for (Atom candidate : names) {
    if (name == candidate) return true;
  }
  return false;
}

bool takesDimensions(Atom name) {
  return isOneOf(name, {atoms::img, atoms::table, atoms::td, atoms::th});
}

bool takesBgcolor(Atom name) {
  return isOneOf(name, {atoms::table, atoms::thead, atoms::tbody, atoms::tfoot, atoms::tr,
                        atoms::td, atoms::th});
}

bool takesAlignment(Atom name) {
  return isOneOf(name, {atoms::thead, atoms::tbody, atoms::tfoot, atoms::tr, atoms::td, atoms::th});
}

// The declaration of one property that a browser applies: the last important one, else the last.
struct Winner {
  // A view, not a copy, so the text given to offer must outlive the Winner.
  std::string_view value;
  bool important = false;
  bool present = false;

  // Whether the candidate took the place of the current winner.
  bool offer(std::string_view candidate) {
    bool candidateImportant = css::isImportant(candidate);
    // With "100px !important" and then "50px" the first stays; with "10px" and then "20px" the
    // second takes over. A later important value also replaces an earlier important one.
    if (present && important && !candidateImportant) return false;
    // The converters for single values accept just one token, so an "!important" left in place
    // would make them refuse the value.
    value = candidateImportant ? css::importantStripped(candidate) : candidate;
    important = candidateImportant;
    present = true;
    return true;
  }
};

// The value's only token, white space and comments aside.
std::optional<css::Token> onlyToken(std::string_view value) {
  css::Tokenizer tokens(value);
  std::optional<css::Token> token = tokens.nextSignificant();
  // An empty value fails the first test, and "600px auto" fails the second because another token
  // follows.
  if (!token || tokens.nextSignificant()) return std::nullopt;
  return token;
}

// "600" for 600px, "50%" for 50%; nothing for other units, negative or signed numbers.
std::optional<std::string_view> dimensionAttribute(std::string_view value) {
  std::optional<css::Token> token = onlyToken(value);
  if (!token || token->hasSign || token->value < 0) return std::nullopt;
  // The token's offsets index `value`, since the tokenizer ran over it. Slicing keeps the number
  // as the author wrote it: "12.50px" gives "12.50".
  std::string_view written = value.substr(token->start, token->end - token->start);
  if (token->is(css::TokenKind::Percentage)) return written;
  // The size test keeps out longer units that merely end in px, and comparing the written
  // characters ensures that cutting two of them leaves just the number. "600PX" gives "600".
  if (token->is(css::TokenKind::Dimension) && token->text.size() == 2 &&
      equalsIgnoringAsciiCase(written.substr(written.size() - 2), "px")) {
    return written.substr(0, written.size() - 2);
  }
  return std::nullopt;
}

// A colour the legacy colour parser of bgcolor reads as CSS does: #rgb, #rrggbb or a name.
std::optional<std::string_view> legacyColor(const css::Token& token, std::string_view value) {
  std::string_view written = value.substr(token.start, token.end - token.start);
  if (token.is(css::TokenKind::Hash) || token.is(css::TokenKind::IDHash)) {
    std::string_view digits = written.substr(1);
    // Hex colours with alpha, of 4 or 8 digits, stop here: "#ff000080" gives nothing.
    if (digits.size() != 3 && digits.size() != 6) return std::nullopt;
    // A hash token may hold any name characters, so the length alone proves nothing: "#header" has
    // six after the hash, but "h" is no hex digit.
    for (char c : digits) {
      bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
      if (!hex) return std::nullopt;
    }
    return written;
  }
  if (token.is(css::TokenKind::Ident) && isNamedColor(written)) return written;
  return std::nullopt;
}

// For background-color, where the colour must be the whole value. "rgb(0, 0, 0)" is several tokens
// and gives nothing.
std::optional<std::string_view> colorAttribute(std::string_view value) {
  std::optional<css::Token> token = onlyToken(value);
  return token ? legacyColor(*token, value) : std::nullopt;
}

// The colour of a background shorthand: the colour of its last layer, where only it may stand.
// A background without one sets the colour to transparent, for which no attribute is written.
std::optional<std::string_view> backgroundColorAttribute(std::string_view value) {
  css::Tokenizer tokens(value);
  std::optional<std::string_view> color;
  int depth = 0;
  while (std::optional<css::Token> token = tokens.next()) {
    // Inside a block or function, commas and names belong to its arguments. In
    // "linear-gradient(red, blue)" red is no background colour and the comma starts no layer.
    if (css::opensBlock(token->kind)) {
      ++depth;
    } else if (token->is(css::TokenKind::CloseParenthesis) ||
               token->is(css::TokenKind::CloseSquareBracket) ||
               token->is(css::TokenKind::CloseCurlyBracket)) {
      // A closer without an opener must not take the depth below 0, or the depth tests below would
      // fail for the following tokens.
      depth = depth > 0 ? depth - 1 : 0;
    } else if (depth == 0 && token->is(css::TokenKind::Comma)) {
      // A comma at the top level starts a new layer, so a colour found before it no longer counts:
      // "red, url(a.png)" ends with none.
      color.reset();
    } else if (depth == 0 && !color) {
      // Tokens such as no-repeat give nothing and the search goes on; the first colour found in a
      // layer stays.
      color = legacyColor(*token, value);
    }
  }
  return color;
}

std::optional<std::string_view> keywordAttribute(std::string_view value,
                                                 std::initializer_list<std::string_view> allowed) {
  std::optional<css::Token> token = onlyToken(value);
  if (!token || !token->is(css::TokenKind::Ident)) return std::nullopt;
  for (std::string_view keyword : allowed) {
    // Returns the allowed spelling rather than the written one, so "CENTER" is written as
    // "center".
    if (equalsIgnoringAsciiCase(token->text.view(), keyword)) return keyword;
  }
  return std::nullopt;
}

void writeUnlessPresent(std::string& out, const ElementData& element, Atom name,
                        std::optional<std::string_view> value) {
  // Only the presence of the attribute is tested, not whether its value is usable.
  if (!value || element.attribute(name)) return;
  // Each attribute brings its own leading space, so `out` must end inside an open start tag, after
  // the name or another attribute.
  out.push_back(' ');
  out.append(name.view());
  out.append("=\"");
  escapeAttribute(out, *value);
  out.push_back('"');
}

}  // namespace

void writeMailAttributes(std::string& out, const ElementData& element,
                         std::string_view styleValue) {
  if (element.name.ns != ns::html) return;
  Atom local = element.name.local;
  bool dimensions = takesDimensions(local);
  bool bgcolor = takesBgcolor(local);
  bool alignment = takesAlignment(local);
  // Saves parsing the declarations for an element that can take none of the attributes.
  if (!dimensions && !bgcolor && !alignment) return;

  Winner width, height, background, textAlign, verticalAlign;
  // background-color and background set one colour between them, the later declaration winning.
  bool backgroundIsShorthand = false;
  css::DeclarationParser parser = css::parseDeclarations(styleValue);
  while (std::optional<css::DeclarationItem> item = parser.next()) {
    const css::Declaration* declaration = std::get_if<css::Declaration>(&*item);
    if (!declaration) continue;
    std::string_view name = declaration->name;
    std::string_view value = declaration->value;
    if (equalsIgnoringAsciiCase(name, "width")) {
      width.offer(value);
    } else if (equalsIgnoringAsciiCase(name, "height")) {
      height.offer(value);
    } else if (equalsIgnoringAsciiCase(name, "text-align")) {
      textAlign.offer(value);
    } else if (equalsIgnoringAsciiCase(name, "vertical-align")) {
      verticalAlign.offer(value);
    } else if (bool shorthand = equalsIgnoringAsciiCase(name, "background");
               shorthand || equalsIgnoringAsciiCase(name, "background-color")) {
      // The flag follows the winner, not the last declaration. After "background-color: red
      // !important; background: blue" red still holds, and it must be read as a single colour.
      if (background.offer(value)) backgroundIsShorthand = shorthand;
    }
  }

  // Conversion waits until the winners are final, and there is no way back to an earlier value:
  // "width: 600px; width: auto" writes no width, just as a browser would ignore the 600px.
  if (dimensions) {
    if (width.present)
      writeUnlessPresent(out, element, atoms::width, dimensionAttribute(width.value));
    if (height.present) {
      writeUnlessPresent(out, element, atoms::height, dimensionAttribute(height.value));
    }
  }
  if (bgcolor && background.present) {
    writeUnlessPresent(out, element, atoms::bgcolor,
                       backgroundIsShorthand ? backgroundColorAttribute(background.value)
                                             : colorAttribute(background.value));
  }
  if (alignment) {
    if (textAlign.present) {
      writeUnlessPresent(out, element, atoms::align,
                         keywordAttribute(textAlign.value, {"left", "right", "center", "justify"}));
    }
    if (verticalAlign.present) {
      writeUnlessPresent(
          out, element, atoms::valign,
          keywordAttribute(verticalAlign.value, {"top", "middle", "bottom", "baseline"}));
    }
  }
}

}  // namespace parvane
