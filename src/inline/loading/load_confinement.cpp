#include "inline/loading/load_confinement.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <variant>
#include <vector>

#include "base/ascii_case.h"
#include "inline/loading/file_url.h"

namespace parvane {
namespace {

InlinerError outsideRoot(std::string_view location) {
  return InlinerError::runtimeIo("Stylesheet outside stylesheetRoot: " + std::string(location));
}

// `path` made absolute against the working directory, as the operating system reads it.
std::string absolutePath(std::string_view path) {
  std::string joined;
  if (!path.starts_with('/')) {
    std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
    if (cwd) joined = cwd.get();
    joined.push_back('/');
  }
  joined.append(path);
  return joined;
}

// An absolute path with its "." and ".." steps taken as written; ".." above the file system's
// root stays there.
std::string lexicallyNormal(std::string_view absolute) {
  std::vector<std::string_view> steps;
  std::string_view rest = absolute;
  while (!rest.empty()) {
    std::size_t slash = rest.find('/');
    std::string_view step = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (step.empty() || step == ".") continue;
    if (step == "..") {
      if (!steps.empty()) steps.pop_back();
      continue;
    }
    steps.push_back(step);
  }
  std::string normal;
  for (std::string_view step : steps) normal.append("/").append(step);
  return normal.empty() ? "/" : normal;
}

bool isBeneath(std::string_view path, std::string_view folder) {
  if (folder == "/") return path.starts_with('/') && path.size() > 1;
  return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
}

// The path with every symbolic link, "." and ".." resolved, or the error that prevented it.
Result<std::string> resolvedPath(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
  if (!real) {
    if (errno == ENOENT) return InlinerError::missingStylesheet(path);
    return InlinerError::osIo(errno);
  }
  return std::string(real.get());
}

// Refused unless the file lies beneath the root both as written and once resolved: the first test
// touches nothing, so that no path outside the root is ever looked up, the second catches a
// symbolic link inside the root that leads out of it.
Result<void> checkFileAllowed(std::string_view location, const std::string& root) {
  Result<std::string> path = stylesheetPath(location);
  if (!path) return std::move(path).error();
  // The file is opened by the path as written, where ".." follows a symbolic link before it:
  // the resolved path is that path's.
  std::string absolute = absolutePath(path.value());
  std::string writtenRoot = lexicallyNormal(absolutePath(root));
  if (!isBeneath(lexicallyNormal(absolute), writtenRoot)) return outsideRoot(location);
  Result<std::string> realRoot = resolvedPath(writtenRoot);
  if (!realRoot) {
    return InlinerError::runtimeIo("stylesheetRoot cannot be resolved: " + root + ": " +
                                   realRoot.error().display());
  }
  Result<std::string> real = resolvedPath(absolute);
  if (!real) {
    // Within the root, a missing file may be told as such.
    if (real.error().kind() == InlinerError::Kind::MissingStylesheet) {
      return InlinerError::missingStylesheet(path.value());
    }
    return std::move(real).error();
  }
  if (!isBeneath(real.value(), realRoot.value())) return outsideRoot(location);
  return {};
}

}  // namespace

std::string originOf(const Url& url) {
  std::string origin(url.scheme());
  origin.append("://").append(url.host());
  if (std::optional<std::uint16_t> port = url.port()) origin.append(":" + std::to_string(*port));
  return origin;
}

bool originAllowed(const Url& url, const LoadConfinement& confinement) {
  if (!confinement.allowedOrigins) return true;
  const std::vector<std::string>& allowed = *confinement.allowedOrigins;
  return std::find(allowed.begin(), allowed.end(), originOf(url)) != allowed.end();
}

Result<void> checkLocationAllowed(std::string_view location, const LoadConfinement& confinement) {
  if (startsWithIgnoringAsciiCase(location, "http")) {
    if (!confinement.allowedOrigins) return {};
    UrlParseResult parsed = parseUrl(location);
    const Url* url = std::get_if<Url>(&parsed);
    if (!url || !originAllowed(*url, confinement)) {
      return InlinerError::network(std::string(location), "Origin not in allowedOrigins");
    }
    return {};
  }
  if (!confinement.stylesheetRoot) return {};
  return checkFileAllowed(location, *confinement.stylesheetRoot);
}

}  // namespace parvane
