/*
 * Turns a Url into its components and back. recordOf cuts the stored href text into a UrlRecord;
 * serialize appends a record's components to one string in href order and notes the offset of each
 * boundary as it passes. Both must agree on what the offsets mean: queryStart_ and fragmentStart_
 * point at the '?' and '#' themselves, not at the text after them. The scheme helpers compare
 * exact lowercase names without the colon.
 */
#include "url/url_record.h"

#include "parvane/url.h"

namespace parvane {

using url::UrlRecord;

namespace url {

bool isSpecialScheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" ||
         scheme == "ftp" || scheme == "file";
}

std::optional<std::uint16_t> defaultPort(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

}  // namespace url

UrlRecord UrlRecordAccess::recordOf(const Url& base) {
  UrlRecord record;
  record.scheme = std::string(base.scheme());
  record.username = std::string(base.username());
  record.password = std::string(base.password());
  // An absent host and an empty one differ: serialize writes "//" for an empty host and nothing
  // for an absent one.
  if (base.hasHost_) record.host = std::string(base.host());
  record.port = base.port_;
  record.opaquePath = base.opaquePath_;
  std::string_view path = base.pathname();
  if (record.opaquePath) {
    record.opaquePathText = std::string(path);
  } else if (!path.empty()) {
    // With the leading '/' gone, "/a//b/" splits into "a", "", "b", "" and "/" into one empty
    // segment. serialize puts a '/' before each segment, which restores the same path.
    path.remove_prefix(1);
    for (;;) {
      std::size_t slash = path.find('/');
      record.segments.emplace_back(path.substr(0, slash));
      if (slash == std::string_view::npos) break;
      path.remove_prefix(slash + 1);
    }
  }
  std::string_view href = base.href();
  if (base.queryStart_) {
    std::size_t end = base.fragmentStart_.value_or(href.size());
    // Leaves out the '?': a query starting at 10 with the fragment at 14 gives the 3 characters
    // from 11.
    record.query = std::string(href.substr(*base.queryStart_ + 1, end - *base.queryStart_ - 1));
  }
  if (base.fragmentStart_) record.fragment = std::string(href.substr(*base.fragmentStart_ + 1));
  return record;
}

Url UrlRecordAccess::serialize(const UrlRecord& record) {
  Url url;
  std::string& out = url.href_;
  out = record.scheme;
  url.schemeEnd_ = out.size();
  out.push_back(':');
  if (record.host) {
    url.hasHost_ = true;
    out += "//";
    url.usernameStart_ = url.usernameEnd_ = out.size();
    if (!record.username.empty() || !record.password.empty()) {
      out += record.username;
      url.usernameEnd_ = out.size();
      if (!record.password.empty()) {
        out.push_back(':');
        url.passwordStart_ = out.size();
        out += record.password;
        url.passwordEnd_ = out.size();
      } else {
        url.passwordStart_ = url.passwordEnd_ = out.size();
      }
      out.push_back('@');
    } else {
      url.passwordStart_ = url.passwordEnd_ = out.size();
    }
    url.hostStart_ = out.size();
    out += *record.host;
    url.hostEnd_ = out.size();
    if (record.port) {
      out.push_back(':');
      out += std::to_string(*record.port);
      url.port_ = record.port;
    }
  } else {
    url.usernameStart_ = url.usernameEnd_ = url.passwordStart_ = url.passwordEnd_ = url.hostStart_ =
        url.hostEnd_ = out.size();
    // Without the "/." a path starting with an empty segment would read back as a host.
    if (!record.opaquePath && record.segments.size() > 1 && record.segments[0].empty()) {
      out += "/.";
    }
  }
  // Taken after any "/." so that the path does not include it.
  url.pathStart_ = out.size();
  url.opaquePath_ = record.opaquePath;
  if (record.opaquePath) {
    out += record.opaquePathText;
  } else {
    for (const std::string& segment : record.segments) {
      out.push_back('/');
      out += segment;
    }
  }
  if (record.query) {
    url.queryStart_ = out.size();
    out.push_back('?');
    out += *record.query;
  }
  if (record.fragment) {
    url.fragmentStart_ = out.size();
    out.push_back('#');
    out += *record.fragment;
  }
  return url;
}

}  // namespace parvane
