#pragma once

#include <string>

#include "css/token.h"

namespace parvane::css {

// The kind name of a token, as used in diagnostics ("Ident", "Semicolon", ...).
const char* tokenKindName(TokenKind kind);

// The diagnostic form of a token used in "Unexpected token: " messages: the kind name, then
// its payload, e.g. Ident("red"), Delim('*'), Semicolon, or
// Number { has_sign: false, value: 1.0, int_value: Some(1) }.
std::string diagnosticForm(const Token& token);

}  // namespace parvane::css
