/*
 * Parses a URL string, optionally against a base, into a record that is then serialized into a
 * Url. The input is trimmed first, then a state machine walks it byte by byte, collecting text in
 * one shared buffer until a delimiter shows which component it was. A state that must not consume
 * the current byte steps the pointer back, so that the next state reads the same byte. The end of
 * input is handled as one more symbol, which lets the last component be finished by the same code
 * as the others.
 */
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "base/ascii_case.h"
#include "parvane/url.h"
#include "url/host.h"
#include "url/percent_encoding.h"
#include "url/url_record.h"

namespace parvane {

using url::EncodeSet;
using url::UrlRecord;

namespace {

// Lies outside the 0 to 255 that at() returns for real bytes, so neither a NUL nor a 0xFF byte in
// the input is taken for the end.
constexpr int kEof = -1;

bool isAsciiAlpha(int c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isAsciiDigit(int c) {
  return c >= '0' && c <= '9';
}
bool isSingleDotSegment(std::string_view s) {
  return s == "." || equalsIgnoringAsciiCase(s, "%2e");
}

bool isDoubleDotSegment(std::string_view s) {
  return s == ".." || equalsIgnoringAsciiCase(s, ".%2e") || equalsIgnoringAsciiCase(s, "%2e.") ||
         equalsIgnoringAsciiCase(s, "%2e%2e");
}

bool isWindowsDriveLetter(std::string_view s) {
  return s.size() == 2 && isAsciiAlpha(s[0]) && (s[1] == ':' || s[1] == '|');
}

bool isNormalizedWindowsDriveLetter(std::string_view s) {
  return isWindowsDriveLetter(s) && s[1] == ':';
}

// The letter must be the whole first segment: "C:/x", "C|" and "C:?q" qualify, "C:x" does not.
bool startsWithWindowsDriveLetter(std::string_view s) {
  if (s.size() < 2 || !isWindowsDriveLetter(s.substr(0, 2))) return false;
  if (s.size() == 2) return true;
  char third = s[2];
  return third == '/' || third == '\\' || third == '?' || third == '#';
}

// The cast matters where char is signed: bytes from 0x80 up would be negative there and would be
// trimmed as if they were controls.
bool isC0ControlOrSpace(char c) {
  return static_cast<unsigned char>(c) <= 0x20;
}

// The input with leading and trailing C0 controls and spaces removed, and without any ASCII tab
// or newline.
std::string preprocess(std::string_view input) {
  while (!input.empty() && isC0ControlOrSpace(input.front())) input.remove_prefix(1);
  while (!input.empty() && isC0ControlOrSpace(input.back())) input.remove_suffix(1);
  std::string cleaned;
  cleaned.reserve(input.size());
  for (char c : input) {
    if (c != '\t' && c != '\n' && c != '\r') cleaned.push_back(c);
  }
  return cleaned;
}

enum class State {
  SchemeStart,
  Scheme,
  NoScheme,
  SpecialRelativeOrAuthority,
  PathOrAuthority,
  Relative,
  RelativeSlash,
  SpecialAuthoritySlashes,
  SpecialAuthorityIgnoreSlashes,
  Authority,
  Host,
  Port,
  File,
  FileSlash,
  FileHost,
  PathStart,
  Path,
  OpaquePath,
  Query,
  Fragment,
};

// The basic URL parser of the URL Standard without its state override, over bytes: every byte of
// a non-ASCII code point is percent-encoded where the code point would be.
class BasicUrlParser {
 public:
  // The base is borrowed and must stay alive until run() returns. A parser is good for one run,
  // because run() moves the record out.
  BasicUrlParser(std::string input, const UrlRecord* base)
      : input_(std::move(input)), base_(base) {}

  std::variant<UrlRecord, UrlError> run();

 private:
  int at(std::size_t i) const {
    return i < input_.size() ? static_cast<unsigned char>(input_[i]) : kEof;
  }
  std::string_view remainingFrom(std::size_t i) const {
    return i < input_.size() ? std::string_view(input_).substr(i) : std::string_view();
  }
  bool special() const { return special_; }
  // Updates the scheme and the special flag together. The states read the flag to decide whether a
  // backslash acts as a slash and whether an empty host is an error, so a scheme assigned directly
  // would leave them with a stale answer.
  void setScheme(std::string scheme) {
    url_.scheme = std::move(scheme);
    special_ = url::isSpecialScheme(url_.scheme);
  }

  // Removes the last segment for ".." and for relative references. A file path that consists of
  // just a drive, such as "C:", is left alone, and an empty path stays empty, so ".." cannot climb
  // above the root.
  void shortenPath() {
    if (url_.scheme == "file" && url_.segments.size() == 1 &&
        isNormalizedWindowsDriveLetter(url_.segments[0])) {
      return;
    }
    if (!url_.segments.empty()) url_.segments.pop_back();
  }

  // Needs a base. The two states that call it are reached only after a null check, in NoScheme or
  // in Scheme.
  void copyAuthorityFromBase() {
    url_.username = base_->username;
    url_.password = base_->password;
    url_.host = base_->host;
    url_.port = base_->port;
  }

  std::string input_;
  const UrlRecord* base_;
  UrlRecord url_;
  bool special_ = false;
};

std::variant<UrlRecord, UrlError> BasicUrlParser::run() {
  State state = State::SchemeStart;
  std::string buffer;
  bool atSignSeen = false, insideBrackets = false, passwordTokenSeen = false;

  // A state may step the pointer back to -1; the increment at the end of each run brings it to 0.
  for (std::ptrdiff_t pointer = 0;; ++pointer) {
    // The pointer is never negative here, since the loop increment has already undone a step back
    // to -1.
    const std::size_t p = static_cast<std::size_t>(pointer);
    const int c = at(p);
    switch (state) {
      case State::SchemeStart:
        if (isAsciiAlpha(c)) {
          buffer.push_back(toAsciiLower(static_cast<char>(c)));
          state = State::Scheme;
        } else {
          state = State::NoScheme;
          --pointer;
        }
        break;

      case State::Scheme:
        if (isAsciiAlpha(c) || isAsciiDigit(c) || c == '+' || c == '-' || c == '.') {
          buffer.push_back(toAsciiLower(static_cast<char>(c)));
        } else if (c == ':') {
          setScheme(std::move(buffer));
          buffer.clear();
          if (url_.scheme == "file") {
            state = State::File;
          } else if (special() && base_ != nullptr && base_->scheme == url_.scheme) {
            state = State::SpecialRelativeOrAuthority;
          } else if (special()) {
            state = State::SpecialAuthoritySlashes;
          } else if (at(p + 1) == '/') {
            state = State::PathOrAuthority;
            // Skips the slash that was just peeked at, so PathOrAuthority starts on the byte after
            // it.
            ++pointer;
          } else {
            url_.opaquePath = true;
            state = State::OpaquePath;
          }
        } else {
          // Not a scheme after all: start over reading the input as a relative URL.
          buffer.clear();
          state = State::NoScheme;
          pointer = -1;
        }
        break;

      case State::NoScheme:
        if (base_ == nullptr) return UrlError::RelativeUrlWithoutBase;
        if (base_->opaquePath && c != '#') return UrlError::RelativeUrlWithCannotBeABaseBase;
        if (base_->opaquePath) {
          setScheme(base_->scheme);
          url_.opaquePath = true;
          url_.opaquePathText = base_->opaquePathText;
          url_.query = base_->query;
          // Only "#..." can be resolved against an opaque path: "#x" against "mailto:a" gives
          // "mailto:a#x". The "#" counts as consumed, hence no step back here.
          url_.fragment = "";
          state = State::Fragment;
        } else if (base_->scheme != "file") {
          state = State::Relative;
          --pointer;
        } else {
          state = State::File;
          --pointer;
        }
        break;

      case State::SpecialRelativeOrAuthority:
        if (c == '/' && at(p + 1) == '/') {
          state = State::SpecialAuthorityIgnoreSlashes;
          ++pointer;
        } else {
          state = State::Relative;
          --pointer;
        }
        break;

      case State::PathOrAuthority:
        if (c == '/') {
          state = State::Authority;
        } else {
          // The first slash is already consumed, so for "foo:/bar" the path starts at "b" and gets
          // the single segment "bar" with no empty one before it.
          state = State::Path;
          --pointer;
        }
        break;

      case State::Relative:
        setScheme(base_->scheme);
        if (c == '/' || (special() && c == '\\')) {
          state = State::RelativeSlash;
        } else {
          copyAuthorityFromBase();
          url_.segments = base_->segments;
          url_.query = base_->query;
          if (c == '?') {
            url_.query = "";
            state = State::Query;
          } else if (c == '#') {
            url_.fragment = "";
            state = State::Fragment;
          } else if (c != kEof) {
            url_.query.reset();
            // The last base segment is replaced, not extended: "c" against "/a/b" gives "/a/c".
            shortenPath();
            state = State::Path;
            --pointer;
          }
        }
        break;

      case State::RelativeSlash:
        if (special() && (c == '/' || c == '\\')) {
          state = State::SpecialAuthorityIgnoreSlashes;
        } else if (c == '/') {
          state = State::Authority;
        } else {
          // A single leading slash keeps the base's authority but leaves the segments empty, so
          // the new path replaces the old one entirely.
          copyAuthorityFromBase();
          state = State::Path;
          --pointer;
        }
        break;

      case State::SpecialAuthoritySlashes:
        state = State::SpecialAuthorityIgnoreSlashes;
        if (c == '/' && at(p + 1) == '/') {
          ++pointer;
        } else {
          --pointer;
        }
        break;

      case State::SpecialAuthorityIgnoreSlashes:
        if (c != '/' && c != '\\') {
          state = State::Authority;
          --pointer;
        }
        break;

      case State::Authority:
        if (c == '@') {
          // A further "@" shows that the previous one belonged to the credentials. In "a@b@h" the
          // username is first "a", then the buffer "b" becomes "%40b" and the username ends as
          // "a%40b".
          if (atSignSeen) buffer.insert(0, "%40");
          atSignSeen = true;
          for (char byte : buffer) {
            // The first colon splits username from password and is dropped; later ones are part of
            // the password.
            if (byte == ':' && !passwordTokenSeen) {
              passwordTokenSeen = true;
              continue;
            }
            appendPercentEncoded(passwordTokenSeen ? url_.password : url_.username,
                                 static_cast<unsigned char>(byte), EncodeSet::Userinfo);
          }
          buffer.clear();
        } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special() && c == '\\')) {
          if (atSignSeen && buffer.empty()) return UrlError::EmptyHost;
          pointer -= static_cast<std::ptrdiff_t>(buffer.size()) + 1;
          buffer.clear();
          state = State::Host;
        } else {
          buffer.push_back(static_cast<char>(c));
        }
        break;

      case State::Host:
        // Colons inside brackets separate the pieces of an IPv6 address and do not start a port.
        if (c == ':' && !insideBrackets) {
          if (buffer.empty()) return UrlError::EmptyHost;
          auto host = url::parseHost(buffer, !special());
          if (auto* error = std::get_if<UrlError>(&host)) return *error;
          url_.host = std::move(std::get<std::string>(host));
          buffer.clear();
          state = State::Port;
        } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special() && c == '\\')) {
          --pointer;
          if (special() && buffer.empty()) return UrlError::EmptyHost;
          auto host = url::parseHost(buffer, !special());
          if (auto* error = std::get_if<UrlError>(&host)) return *error;
          url_.host = std::move(std::get<std::string>(host));
          buffer.clear();
          state = State::PathStart;
        } else {
          if (c == '[') insideBrackets = true;
          if (c == ']') insideBrackets = false;
          buffer.push_back(static_cast<char>(c));
        }
        break;

      case State::Port:
        if (isAsciiDigit(c)) {
          buffer.push_back(static_cast<char>(c));
        } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special() && c == '\\')) {
          if (!buffer.empty()) {
            std::uint32_t port = 0;
            for (char digit : buffer) {
              port = port * 10 + static_cast<std::uint32_t>(digit - '0');
              // Testing after each digit also keeps the sum far below 32-bit overflow, however
              // many digits follow. Leading zeros are harmless: "0080" is 80.
              if (port > 65535) return UrlError::InvalidPort;
            }
            if (url::defaultPort(url_.scheme) == port) {
              url_.port.reset();
            } else {
              url_.port = static_cast<std::uint16_t>(port);
            }
            buffer.clear();
          }
          state = State::PathStart;
          --pointer;
        } else {
          return UrlError::InvalidPort;
        }
        break;

      case State::File:
        setScheme("file");
        url_.host = "";
        if (c == '/' || c == '\\') {
          state = State::FileSlash;
        } else if (base_ != nullptr && base_->scheme == "file") {
          url_.host = base_->host;
          url_.segments = base_->segments;
          url_.query = base_->query;
          if (c == '?') {
            url_.query = "";
            state = State::Query;
          } else if (c == '#') {
            url_.fragment = "";
            state = State::Fragment;
          } else if (c != kEof) {
            url_.query.reset();
            // A reference that begins with a drive letter names a full path, so the base's
            // segments are dropped as a whole instead of losing just the last one.
            if (!startsWithWindowsDriveLetter(remainingFrom(p))) {
              shortenPath();
            } else {
              url_.segments.clear();
            }
            state = State::Path;
            --pointer;
          }
        } else {
          state = State::Path;
          --pointer;
        }
        break;

      case State::FileSlash:
        if (c == '/' || c == '\\') {
          state = State::FileHost;
        } else {
          if (base_ != nullptr && base_->scheme == "file") {
            url_.host = base_->host;
            if (!startsWithWindowsDriveLetter(remainingFrom(p)) && !base_->segments.empty() &&
                isNormalizedWindowsDriveLetter(base_->segments[0])) {
              url_.segments.push_back(base_->segments[0]);
            }
          }
          state = State::Path;
          --pointer;
        }
        break;

      case State::FileHost:
        if (c == kEof || c == '/' || c == '\\' || c == '?' || c == '#') {
          --pointer;
          if (isWindowsDriveLetter(buffer)) {
            // A drive letter, not a host: the path state takes the buffer as its first segment.
            state = State::Path;
          } else if (buffer.empty()) {
            url_.host = "";
            state = State::PathStart;
          } else {
            auto host = url::parseHost(buffer, !special());
            if (auto* error = std::get_if<UrlError>(&host)) return *error;
            std::string& parsed = std::get<std::string>(host);
            url_.host = parsed == "localhost" ? std::string() : std::move(parsed);
            buffer.clear();
            state = State::PathStart;
          }
        } else {
          buffer.push_back(static_cast<char>(c));
        }
        break;

      case State::PathStart:
        if (special()) {
          state = State::Path;
          if (c != '/' && c != '\\') --pointer;
        } else if (c == '?') {
          url_.query = "";
          state = State::Query;
        } else if (c == '#') {
          url_.fragment = "";
          state = State::Fragment;
        } else if (c != kEof) {
          state = State::Path;
          if (c != '/') --pointer;
        }
        break;

      case State::Path:
        if (c == kEof || c == '/' || (special() && c == '\\') || c == '?' || c == '#') {
          const bool slash = c == '/' || (special() && c == '\\');
          if (isDoubleDotSegment(buffer)) {
            shortenPath();
            // A dot segment at the end of the path leaves a trailing slash: "/a/b/.." becomes
            // "/a/" and "/a/." becomes "/a/". When a slash follows, the next segment fills that
            // place.
            if (!slash) url_.segments.emplace_back();
          } else if (isSingleDotSegment(buffer)) {
            if (!slash) url_.segments.emplace_back();
          } else {
            if (url_.scheme == "file" && url_.segments.empty() && isWindowsDriveLetter(buffer)) {
              // Normalizes "C|" to "C:", which shortenPath needs in order to recognize the drive.
              // This applies to the first segment of a file URL only.
              buffer[1] = ':';
            }
            url_.segments.push_back(std::move(buffer));
          }
          // Needed in every branch: dot segments were not moved out, and a moved-from string has
          // unspecified contents.
          buffer.clear();
          if (c == '?') {
            url_.query = "";
            state = State::Query;
          } else if (c == '#') {
            url_.fragment = "";
            state = State::Fragment;
          }
        } else {
          appendPercentEncoded(buffer, static_cast<unsigned char>(c), EncodeSet::Path);
        }
        break;

      case State::OpaquePath:
        if (c == '?') {
          url_.query = "";
          state = State::Query;
        } else if (c == '#') {
          url_.fragment = "";
          state = State::Fragment;
        } else if (c == ' ' && (at(p + 1) == '?' || at(p + 1) == '#')) {
          // A space before the query or fragment is encoded so that the path cannot end in a
          // space that removing the query or fragment would then strip.
          url_.opaquePathText += "%20";
        } else if (c != kEof) {
          appendPercentEncoded(url_.opaquePathText, static_cast<unsigned char>(c),
                               EncodeSet::C0Control);
        }
        break;

      case State::Query:
        if (c == '#') {
          url_.fragment = "";
          state = State::Fragment;
        } else if (c != kEof) {
          // The query is always set here, because each transition into this state assigns it an
          // empty string first; the fragment state relies on the same rule.
          appendPercentEncoded(*url_.query, static_cast<unsigned char>(c),
                               special() ? EncodeSet::SpecialQuery : EncodeSet::Query);
        }
        break;

      case State::Fragment:
        if (c != kEof) {
          appendPercentEncoded(*url_.fragment, static_cast<unsigned char>(c), EncodeSet::Fragment);
        }
        break;
    }
    if (pointer >= static_cast<std::ptrdiff_t>(input_.size())) break;
  }
  return std::move(url_);
}

}  // namespace

UrlParseResult parseUrl(std::string_view input, const Url* base) {
  // Measured on the raw input, so bytes that preprocessing would strip count towards the limit.
  if (input.size() > std::numeric_limits<std::uint32_t>::max()) return UrlError::Overflow;
  // Holds the base's record for the duration of the parse, since the parser keeps just a pointer
  // to it.
  std::optional<UrlRecord> baseRecord;
  if (base != nullptr) baseRecord = UrlRecordAccess::recordOf(*base);
  BasicUrlParser parser(preprocess(input), baseRecord ? &*baseRecord : nullptr);
  auto parsed = parser.run();
  if (auto* error = std::get_if<UrlError>(&parsed)) return *error;
  return UrlRecordAccess::serialize(std::get<UrlRecord>(parsed));
}

}  // namespace parvane
