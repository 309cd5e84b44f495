#pragma once

#include <string>
#include <string_view>

#include "parvane/errors.h"
#include "parvane/loader.h"
#include "parvane/url.h"

namespace parvane {

// Whether `location` may be loaded under `confinement`, decided before anything is read: a
// location that the default loader fetches (beginning with "http") must have an allowed origin,
// any other names a file that must lie beneath the stylesheet root. A refused location is an error
// that names it and the option that refused it.
Result<void> checkLocationAllowed(std::string_view location, const LoadConfinement& confinement);

// Whether a URL, such as a redirect's target, has an origin the confinement allows.
bool originAllowed(const Url& url, const LoadConfinement& confinement);

}  // namespace parvane
