#pragma once

#include "base/expected.h"
#include "inline/core/errors.h"

namespace parvane {

// A value or the InlinerError that prevented it.
template <class T>
using Result = Expected<T, InlinerError>;

}  // namespace parvane
