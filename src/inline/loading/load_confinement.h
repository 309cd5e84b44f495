#pragma once

#include <string>
#include <string_view>

#include "inline/core/result.h"
#include "inline/loading/load_context.h"
#include "url/url.h"

namespace parvane {

// Whether `location` may be loaded under `confinement`, decided before anything is read: a
// location that the default loader fetches (beginning with "http") must have an allowed origin,
// any other names a file that must lie beneath the stylesheet root. A refused location is an error
// that names it and the option that refused it.
Result<void> checkLocationAllowed(std::string_view location, const LoadConfinement& confinement);

// The origin of `url` as `allowedOrigins` lists them: "scheme://host", then ":port" when the URL
// has a port other than its scheme's default.
std::string originOf(const Url& url);

// Whether a URL, such as a redirect's target, has an origin the confinement allows.
bool originAllowed(const Url& url, const LoadConfinement& confinement);

}  // namespace parvane
