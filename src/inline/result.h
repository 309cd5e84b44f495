#pragma once

#include "inline/errors.h"
#include "base/expected.h"

namespace parvane {

// A value or the InlinerError that prevented it.
template <class T>
using Result = Expected<T, InlinerError>;

}  // namespace parvane
