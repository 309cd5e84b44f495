/*
 * Turns a rejected item of a style attribute into a parse error whose message names the offending
 * token, at-rule or property where the error carries one.
 */
#include "inline/emit/declaration_error.h"

#include <string>

#include "css/token_diagnostic.h"

namespace parvane {

InlinerError fromDeclarationError(const css::DeclarationError& error) {
  using Kind = css::DeclarationError::Kind;
  switch (error.kind) {
    case Kind::UnexpectedToken:
      // Without a token there is nothing to quote, so control leaves the switch for the generic
      // message at the end, as it does for an InvalidValue without its declaration.
      if (error.token) {
        return InlinerError::parse("Unexpected token: " + css::diagnosticForm(*error.token));
      }
      break;
    case Kind::EndOfInput:
      return InlinerError::parse("End of input");
    case Kind::InvalidAtRule:
      return InlinerError::parse("Invalid @ rule: " + std::string(error.atRuleName.view()));
    case Kind::InvalidAtRuleBody:
      return InlinerError::parse("Invalid @ rule body");
    case Kind::InvalidQualifiedRule:
      return InlinerError::parse("Invalid qualified rule");
    case Kind::InvalidValue:
      if (error.declaration) {
        return InlinerError::parse("Invalid value for " +
                                   std::string(error.declaration->name.view()));
      }
      break;
    case Kind::Other:
      break;
  }
  return InlinerError::parse("Unknown error");
}

}  // namespace parvane
