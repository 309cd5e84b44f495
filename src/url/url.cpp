/*
 * Gives fixed English texts for parse errors and reads the components of a parsed URL. Apart from
 * the port, which is stored as a number, each getter cuts its component out of the one serialized
 * string by stored offsets, without copying or parsing. The returned views point into that string,
 * so they must not outlive the Url.
 */
#include "parvane/url.h"

namespace parvane {

std::string_view urlErrorText(UrlError error) {
  switch (error) {
    case UrlError::EmptyHost:
      return "empty host";
    case UrlError::IdnaError:
      return "invalid international domain name";
    case UrlError::InvalidPort:
      return "invalid port number";
    case UrlError::InvalidIpv4Address:
      return "invalid IPv4 address";
    case UrlError::InvalidIpv6Address:
      return "invalid IPv6 address";
    case UrlError::InvalidDomainCharacter:
      return "invalid domain character";
    case UrlError::RelativeUrlWithoutBase:
      return "relative URL without a base";
    case UrlError::RelativeUrlWithCannotBeABaseBase:
      return "relative URL with a cannot-be-a-base base";
    case UrlError::SetHostOnCannotBeABaseUrl:
      return "a cannot-be-a-base URL doesn\u2019t have a host to set";
    case UrlError::Overflow:
      return "URLs more than 4 GB are not supported";
  }
  return {};
}

std::string_view Url::username() const {
  return std::string_view(href_).substr(usernameStart_, usernameEnd_ - usernameStart_);
}

std::string_view Url::password() const {
  return std::string_view(href_).substr(passwordStart_, passwordEnd_ - passwordStart_);
}

std::string_view Url::host() const {
  return std::string_view(href_).substr(hostStart_, hostEnd_ - hostStart_);
}

std::optional<std::uint16_t> Url::port() const {
  return port_;
}

std::string_view Url::pathname() const {
  // The path has no end offset of its own: it stops at the query, failing that at the fragment,
  // failing that at the end of the string.
  std::size_t end = queryStart_.value_or(fragmentStart_.value_or(href_.size()));
  return std::string_view(href_).substr(pathStart_, end - pathStart_);
}

std::string_view Url::search() const {
  if (!queryStart_) return {};
  std::size_t end = fragmentStart_.value_or(href_.size());
  // A length of 1 is the bare "?", so "/a?" and "/a" both report an empty search.
  if (end - *queryStart_ == 1) return {};
  return std::string_view(href_).substr(*queryStart_, end - *queryStart_);
}

std::string_view Url::hash() const {
  if (!fragmentStart_ || href_.size() - *fragmentStart_ == 1) return {};
  return std::string_view(href_).substr(*fragmentStart_);
}

}  // namespace parvane
