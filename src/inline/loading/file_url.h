#pragma once

#include <string>
#include <string_view>

#include "parvane/errors.h"

namespace parvane {

// The file path a stylesheet location names. A location whose scheme is "file" (in any case) is
// read as a URL, the way the URL Standard and POSIX platforms turn file URLs into paths: its path
// percent-decoded, its host empty or "localhost", any other host refused. Leading "file://"
// prefixes repeated before the URL (file://file:///a.css) are dropped first. Every other location
// is a path as written. A path holding a NUL byte, which the operating system would cut short, is
// refused; so is an encoded "/" in a file URL, which would name another file than the URL does.
Result<std::string> stylesheetPath(std::string_view location);

}  // namespace parvane
