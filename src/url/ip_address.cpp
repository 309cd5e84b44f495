/*
 * Reads IPv4 and IPv6 addresses from text and writes them back in a normalized form. IPv4 text is
 * cut at its dots, each part is read in its own radix, and the parts are added up into 32 bits.
 * IPv6 text is read with one moving index into eight 16-bit pieces, and the pieces after a "::"
 * are moved to the end once their number is known. parseIpv4 fails on ordinary domain names, so
 * endsInANumber is the test to make before it.
 */
#include "url/ip_address.h"

#include <vector>

#include "url/percent_encoding.h"

namespace parvane::url {
namespace {

bool isAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}

// Always gives at least one part, so callers may use back() at once: "" gives one empty part, and
// "1." gives "1" and "". The parts are views into the caller's text.
std::vector<std::string_view> splitOnDots(std::string_view input) {
  std::vector<std::string_view> parts;
  for (;;) {
    std::size_t dot = input.find('.');
    parts.push_back(input.substr(0, dot));
    if (dot == std::string_view::npos) return parts;
    input.remove_prefix(dot + 1);
  }
}

// Parses one part of an IPv4 address. Values above 2^32 are held at 2^32 + 1: every such value
// fails the range checks the same way, and the digits may be arbitrarily many.
std::optional<std::uint64_t> parseIpv4Number(std::string_view input) {
  if (input.empty()) return std::nullopt;
  unsigned radix = 10;
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
    radix = 16;
    // "0x" with nothing after it leaves no digits and reads as 0.
    input.remove_prefix(2);
  } else if (input.size() >= 2 && input[0] == '0') {
    radix = 8;
    input.remove_prefix(1);
  }
  constexpr std::uint64_t kTooLarge = (std::uint64_t{1} << 32) + 1;
  std::uint64_t value = 0;
  for (char c : input) {
    unsigned digit;
    if (radix == 16 && isAsciiHexDigit(c)) {
      digit = static_cast<unsigned>(hexDigitValue(c));
    } else if (isAsciiDigit(c) && static_cast<unsigned>(c - '0') < radix) {
      digit = static_cast<unsigned>(c - '0');
    } else {
      return std::nullopt;
    }
    // The value is at most 2^32 + 1 before this step, so multiplying by 16 and adding a digit
    // stays well inside 64 bits.
    value = value * radix + digit;
    if (value > kTooLarge) value = kTooLarge;
  }
  return value;
}

}  // namespace

bool endsInANumber(std::string_view input) {
  std::vector<std::string_view> parts = splitOnDots(input);
  // One trailing dot is ignored, so "1.2.3.4." still counts as ending in a number; an empty input
  // does not.
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  std::string_view last = parts.back();
  if (!last.empty()) {
    // Digits of any kind count, even "09", which parseIpv4 then rejects as octal. Such a host is
    // thus an error and not a domain.
    bool allDigits = true;
    for (char c : last) allDigits = allDigits && isAsciiDigit(c);
    if (allDigits) return true;
  }
  if (last.size() >= 2 && last[0] == '0' && (last[1] == 'x' || last[1] == 'X')) {
    for (char c : last.substr(2)) {
      if (!isAsciiHexDigit(c)) return false;
    }
    return true;
  }
  return false;
}

std::optional<std::uint32_t> parseIpv4(std::string_view input) {
  std::vector<std::string_view> parts = splitOnDots(input);
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::vector<std::uint64_t> numbers;
  numbers.reserve(parts.size());
  for (std::string_view part : parts) {
    std::optional<std::uint64_t> number = parseIpv4Number(part);
    if (!number) return std::nullopt;
    numbers.push_back(*number);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  std::uint64_t last = numbers.back();
  // With n parts the last one fills 5 - n bytes. "1.2.3" has three, so its last part must be below
  // 2^16, and the sum is 3 + (1 << 24) + (2 << 16), which is 1.2.0.3.
  if (last >= (std::uint64_t{1} << (8 * (5 - numbers.size())))) return std::nullopt;
  std::uint64_t address = last;
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  return static_cast<std::uint32_t>(address);
}

std::optional<std::array<std::uint16_t, 8>> parseIpv6(std::string_view input) {
  std::array<std::uint16_t, 8> address{};
  std::size_t pieceIndex = 0;
  std::optional<std::size_t> compress;
  std::size_t pointer = 0;
  auto at = [&](std::size_t i) -> int {
    return i < input.size() ? static_cast<unsigned char>(input[i]) : -1;
  };

  if (at(pointer) == ':') {
    if (at(pointer + 1) != ':') return std::nullopt;
    pointer += 2;
    // The piece at index 0 stays zero as part of the "::", and `compress` marks index 1, where the
    // pieces after it begin.
    compress = ++pieceIndex;
  }
  while (at(pointer) != -1) {
    if (pieceIndex == 8) return std::nullopt;
    // The piece before has already consumed one ":", so a ":" here is the second of a "::". Only
    // one "::" is allowed, since two would leave the lengths of the gaps undecided.
    if (at(pointer) == ':') {
      if (compress) return std::nullopt;
      ++pointer;
      compress = ++pieceIndex;
      continue;
    }
    unsigned value = 0;
    std::size_t length = 0;
    while (length < 4 && pointer < input.size() && isAsciiHexDigit(input[pointer])) {
      value = value * 16 + static_cast<unsigned>(hexDigitValue(input[pointer]));
      ++pointer;
      ++length;
    }
    if (at(pointer) == '.') {
      // An IPv4 address in the last two pieces, as in ::ffff:192.0.2.1.
      if (length == 0) return std::nullopt;
      // The digits were read as hexadecimal; step back to read them again as decimal.
      pointer -= length;
      // The IPv4 form needs two free pieces, so it can start at index 6 at the latest.
      if (pieceIndex > 6) return std::nullopt;
      int numbersSeen = 0;
      while (at(pointer) != -1) {
        std::optional<unsigned> ipv4Piece;
        if (numbersSeen > 0) {
          if (at(pointer) == '.' && numbersSeen < 4) {
            ++pointer;
          } else {
            return std::nullopt;
          }
        }
        if (pointer >= input.size() || !isAsciiDigit(input[pointer])) return std::nullopt;
        while (pointer < input.size() && isAsciiDigit(input[pointer])) {
          unsigned number = static_cast<unsigned>(input[pointer] - '0');
          if (!ipv4Piece) {
            // A first digit of 0 must stand alone: in "01" the second digit finds the value 0 and
            // fails.
            ipv4Piece = number;
          } else if (*ipv4Piece == 0) {
            return std::nullopt;
          } else {
            ipv4Piece = *ipv4Piece * 10 + number;
          }
          if (*ipv4Piece > 255) return std::nullopt;
          ++pointer;
        }
        address[pieceIndex] = static_cast<std::uint16_t>(address[pieceIndex] * 0x100 + *ipv4Piece);
        ++numbersSeen;
        if (numbersSeen == 2 || numbersSeen == 4) ++pieceIndex;
      }
      if (numbersSeen != 4) return std::nullopt;
      break;
    }
    if (at(pointer) == ':') {
      ++pointer;
      // A single ":" must be followed by another piece or a second ":", so "1:" fails.
      if (at(pointer) == -1) return std::nullopt;
    } else if (at(pointer) != -1) {
      return std::nullopt;
    }
    address[pieceIndex] = static_cast<std::uint16_t>(value);
    ++pieceIndex;
  }
  if (compress) {
    // Swaps the pieces after the "::" to the end, last one first, and zeros take their place.
    // "1::2" has stored 1 at index 0 and 2 at index 2 with `compress` at 2, so one swap moves the
    // 2 to index 7.
    std::size_t swaps = pieceIndex - *compress;
    pieceIndex = 7;
    while (pieceIndex != 0 && swaps > 0) {
      std::swap(address[pieceIndex], address[*compress + swaps - 1]);
      --pieceIndex;
      --swaps;
    }
  } else if (pieceIndex != 8) {
    return std::nullopt;
  }
  return address;
}

std::string serializeIpv4(std::uint32_t address) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    out += std::to_string((address >> shift) & 0xFF);
    if (shift != 0) out.push_back('.');
  }
  return out;
}

std::string serializeIpv6(const std::array<std::uint16_t, 8>& address) {
  std::optional<std::size_t> compress;
  // Starting at 1 keeps a single zero piece from being shortened, and the strict comparison below
  // keeps the first of two equally long runs.
  std::size_t longest = 1;
  for (std::size_t i = 0; i < 8;) {
    std::size_t run = 0;
    while (i + run < 8 && address[i + run] == 0) ++run;
    if (run > longest) {
      longest = run;
      compress = i;
    }
    i += run == 0 ? 1 : run;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  bool ignoreZero = false;
  for (std::size_t i = 0; i < 8; ++i) {
    if (ignoreZero && address[i] == 0) continue;
    ignoreZero = false;
    if (compress == i) {
      // After the first piece a ":" has already been written, so one more completes the "::".
      out += i == 0 ? "::" : ":";
      ignoreZero = true;
      continue;
    }
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
      unsigned digit = (address[i] >> shift) & 0xF;
      // Leading zeros are dropped, but the last digit is always written, so a zero piece gives
      // "0".
      if (digit != 0 || started || shift == 0) {
        out.push_back(kHex[digit]);
        started = true;
      }
    }
    if (i != 7) out.push_back(':');
  }
  return out;
}

}  // namespace parvane::url
