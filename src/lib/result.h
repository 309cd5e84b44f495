#pragma once

#include "lib/errors.h"
#include "lib/expected.h"

namespace parvane {

// A value or the InlinerError that prevented it.
template <class T>
using Result = Expected<T, InlinerError>;

}  // namespace parvane
