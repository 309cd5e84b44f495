// Character references in text and attribute values.
#include "base/utf8_text.h"
#include "html/tokenizer/named_character_references.h"
#include "html/tokenizer/tokenizer.h"
#include "html/tokenizer/tokenizer_scan.h"

namespace parvane {

using namespace tokenizer_scan;

namespace {

// The numeric character reference end state's table for 0x80..0x9F: the windows-1252 meaning of
// these C1 controls; 0 where the code point stays as it is.
constexpr char32_t kC1Replacements[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

char32_t numericReferenceValue(char32_t value) {
  if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0xFFFD;
  if (value >= 0x80 && value <= 0x9F && kC1Replacements[value - 0x80] != 0)
    return kC1Replacements[value - 0x80];
  return value;
}

}  // namespace

void Tokenizer::characterReference(std::string& out, bool inAttribute) {
  std::size_t ampersand = pos_ - 1;
  if (atEnd()) {
    out.push_back('&');
    return;
  }
  char c = peek();
  if (c == '#') {
    std::size_t p = pos_ + 1;
    bool hex = p < input_.size() && (input_[p] == 'x' || input_[p] == 'X');
    if (hex) ++p;
    std::size_t digitsStart = p;
    char32_t value = 0;
    while (p < input_.size() && (hex ? isAsciiHexDigit(input_[p]) : isAsciiDigit(input_[p]))) {
      char d = input_[p];
      unsigned digit = isAsciiDigit(d) ? d - '0' : (toAsciiLower(d) - 'a' + 10);
      // Saturate: anything beyond U+10FFFF becomes U+FFFD however long the digits run.
      if (value <= 0x10FFFF) value = value * (hex ? 16 : 10) + digit;
      ++p;
    }
    if (p == digitsStart) {
      // "absence-of-digits-in-numeric-character-reference": nothing is consumed but "&#" / "&#x".
      out.append(input_.substr(ampersand, p - ampersand));
      pos_ = p;
      return;
    }
    if (p < input_.size() && input_[p] == ';') ++p;
    pos_ = p;
    appendUtf8(out, numericReferenceValue(value));
    return;
  }
  if (!isAsciiAlphanumeric(c)) {
    out.push_back('&');
    return;
  }
  const NamedCharacterReference* match = longestNamedCharacterReference(input_.substr(pos_, 40));
  if (match == nullptr) {
    // The ambiguous ampersand state re-emits the alphanumerics as they are, as does the caller.
    out.push_back('&');
    return;
  }
  std::size_t end = pos_ + match->name.size();
  bool endsWithSemicolon = match->name.back() == ';';
  if (inAttribute && !endsWithSemicolon && end < input_.size() &&
      (input_[end] == '=' || isAsciiAlphanumeric(input_[end]))) {
    // For historical reasons an attribute value keeps "&name" literally when it is followed by
    // '=' or an alphanumeric and lacks its semicolon.
    out.append(input_.substr(ampersand, end - ampersand));
    pos_ = end;
    return;
  }
  out.append(match->replacement);
  pos_ = end;
}

void Tokenizer::consumeCharacterReference(bool inAttribute) {
  std::size_t ampersand = pos_ - 1;
  std::string& decoded = referenceScratch_;
  decoded.clear();
  std::size_t before = pos_;
  characterReference(decoded, inAttribute);
  // Keep the pending text a view of the input when nothing was decoded.
  if (decoded.size() == pos_ - before + 1 && input_.substr(ampersand, decoded.size()) == decoded) {
    appendInput(ampersand, pos_);
  } else {
    appendText(decoded);
  }
}

}  // namespace parvane
