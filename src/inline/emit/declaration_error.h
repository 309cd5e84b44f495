#pragma once

#include "css/declarations.h"
#include "parvane/errors.h"

namespace parvane {

// The Parse error for the first rejected item of an existing style attribute.
InlinerError fromDeclarationError(const css::DeclarationError& error);

}  // namespace parvane
