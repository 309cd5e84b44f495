/*
 * Percent-encodes bytes by the set of the URL component they belong to, and decodes them again.
 * inEncodeSet makes the decision for both appendPercentEncoded overloads, with larger sets built
 * on smaller ones by fallthrough or a nested call. No set contains "%", so text that is already
 * encoded passes through unchanged.
 */
#include "url/percent_encoding.h"

namespace parvane::url {

bool inEncodeSet(unsigned char byte, EncodeSet set) {
  // Control and non-ASCII bytes are settled here for each set, so the cases below deal with
  // printable ASCII only.
  if (byte < 0x20 || byte > 0x7E) return true;
  switch (set) {
    case EncodeSet::C0Control:
      return false;
    case EncodeSet::Fragment:
      return byte == ' ' || byte == '"' || byte == '<' || byte == '>' || byte == '`';
    case EncodeSet::SpecialQuery:
      if (byte == '\'') return true;
      [[fallthrough]];
    case EncodeSet::Query:
      return byte == ' ' || byte == '"' || byte == '#' || byte == '<' || byte == '>';
    case EncodeSet::Userinfo:
      if (byte == '/' || byte == ':' || byte == ';' || byte == '=' || byte == '@' ||
          (byte >= '[' && byte <= '^') || byte == '|') {
        return true;
      }
      [[fallthrough]];
    case EncodeSet::Path:
      return inEncodeSet(byte, EncodeSet::Query) || byte == '?' || byte == '^' || byte == '`' ||
             byte == '{' || byte == '}';
  }
  return false;
}

void appendPercentEncoded(std::string& out, unsigned char byte, EncodeSet set) {
  if (!inEncodeSet(byte, set)) {
    out.push_back(static_cast<char>(byte));
    return;
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  out.push_back('%');
  out.push_back(kHex[byte >> 4]);
  out.push_back(kHex[byte & 0xF]);
}

void appendPercentEncoded(std::string& out, std::string_view bytes, EncodeSet set) {
  for (char c : bytes) appendPercentEncoded(out, static_cast<unsigned char>(c), set);
}

bool isAsciiHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The caller must have checked `c` with isAsciiHexDigit; other characters give a meaningless
// number.
int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

std::string percentDecode(std::string_view input) {
  std::string out;
  out.reserve(input.size());
  for (std::size_t i = 0; i < input.size(); ++i) {
    if (input[i] == '%' && i + 2 < input.size() && isAsciiHexDigit(input[i + 1]) &&
        isAsciiHexDigit(input[i + 2])) {
      out.push_back(
          static_cast<char>(hexDigitValue(input[i + 1]) * 16 + hexDigitValue(input[i + 2])));
      // Skips the two digits, so that decoding happens once: "%2541" gives "%41", not "A".
      i += 2;
    } else {
      out.push_back(input[i]);
    }
  }
  return out;
}

}  // namespace parvane::url
