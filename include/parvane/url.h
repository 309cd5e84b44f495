#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace parvane {

// The ways a WHATWG URL parse can fail; each has a fixed text (urlErrorText).
enum class UrlError {
  EmptyHost,
  IdnaError,
  InvalidPort,
  InvalidIpv4Address,
  InvalidIpv6Address,
  InvalidDomainCharacter,
  RelativeUrlWithoutBase,
  RelativeUrlWithCannotBeABaseBase,
  SetHostOnCannotBeABaseUrl,  // a host setter's failure; parsing never gives it
  Overflow,                   // an input of 4 GiB or more
};

std::string_view urlErrorText(UrlError error);

// A parsed URL in its serialized form, with the offsets of its components.
class Url {
 public:
  std::string_view href() const { return href_; }
  // The scheme without its ":".
  std::string_view scheme() const { return std::string_view(href_).substr(0, schemeEnd_); }
  std::string_view username() const;
  std::string_view password() const;
  std::string_view host() const;  // serialized host; empty when the URL has none
  // Whether the URL has a host at all; file:/// has an empty one, mailto:x none.
  bool hasHost() const { return hasHost_; }
  std::optional<std::uint16_t> port() const;
  std::string_view pathname() const;
  std::string_view search() const;  // with its "?", or empty when the query is null or empty
  std::string_view hash() const;    // with its "#", or empty when the fragment is null or empty
  bool hasOpaquePath() const { return opaquePath_; }

 private:
  friend class UrlRecordAccess;

  std::string href_;
  std::size_t schemeEnd_ = 0;  // index of the ":" after the scheme
  std::size_t usernameStart_ = 0, usernameEnd_ = 0;
  std::size_t passwordStart_ = 0, passwordEnd_ = 0;
  std::size_t hostStart_ = 0, hostEnd_ = 0;
  std::size_t pathStart_ = 0;
  std::optional<std::size_t> queryStart_;     // index of "?"
  std::optional<std::size_t> fragmentStart_;  // index of "#"
  std::optional<std::uint16_t> port_;
  bool hasHost_ = false;
  bool opaquePath_ = false;
};

using UrlParseResult = std::variant<Url, UrlError>;

// The WHATWG basic URL parser: `input` parsed on its own, or relative to `base`. The input is
// UTF-8; bytes that do not form UTF-8 are percent-encoded as they are (outside hosts, which
// reject them).
UrlParseResult parseUrl(std::string_view input, const Url* base = nullptr);

}  // namespace parvane
