#pragma once

#include <string>
#include <string_view>

namespace parvane::url {

// The percent-encode sets of the URL Standard. The fragment and query sets extend the C0 control
// set; the special-query and path sets extend the query set; the userinfo set extends the path
// set.
enum class EncodeSet {
  C0Control,
  Fragment,
  Query,
  SpecialQuery,
  Path,
  Userinfo,
};

bool inEncodeSet(unsigned char byte, EncodeSet set);

// Appends `byte`, percent-encoded when it is in `set`. Bytes of non-ASCII code points are above
// U+007E and so in every set.
void appendPercentEncoded(std::string& out, unsigned char byte, EncodeSet set);
void appendPercentEncoded(std::string& out, std::string_view bytes, EncodeSet set);

// Percent-decoding of bytes: "%" followed by two hexadecimal digits becomes that byte; any other
// "%" stays as it is.
std::string percentDecode(std::string_view input);

bool isAsciiHexDigit(char c);
int hexDigitValue(char c);

}  // namespace parvane::url
