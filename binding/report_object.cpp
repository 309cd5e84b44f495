/*
 * Turns an InlineReport and the finished html into one plain JavaScript object through Node-API.
 * The outermost function builds an array for each list of the report, and each array passes its
 * items to a small builder that returns one value per item. Creations and property writes give
 * back a BindingResult, so a failure deep inside an item travels up through setProperty and
 * createArray and ends the whole build. Nothing is kept between calls. The handles belong to the
 * caller's handle scope, so this has to run on the JavaScript thread while that scope is open.
 */
#include "report_object.h"

#include <vector>

#include "values.h"

namespace parvane::binding {
namespace {

BindingResult<napi_value> createObject(napi_env env) {
  napi_value object;
  if (napi_status status = napi_create_object(env, &object); status != napi_ok) {
    return BindingError{errorCodeOf(status), "Failed to create the report"};
  }
  return object;
}

// Takes the value still wrapped in its result, so that a create call can be nested in the argument
// list without a check of its own. A value that failed is not written: its error is passed on
// unchanged and keeps its own message.
BindingResult<void> setProperty(napi_env env, napi_value object, const char* name,
                                BindingResult<napi_value> value) {
  if (!value) return std::move(value).error();
  if (napi_status status = napi_set_named_property(env, object, name, value.value());
      status != napi_ok) {
    return BindingError{errorCodeOf(status), "Failed to fill in the report"};
  }
  return {};
}

// A JavaScript number is a double, so the counts and indexes that callers cast stay exact up to
// 2^53.
BindingResult<napi_value> createNumber(napi_env env, double number) {
  napi_value value;
  if (napi_status status = napi_create_double(env, number, &value); status != napi_ok) {
    return BindingError{errorCodeOf(status), "Failed to fill in the report"};
  }
  return value;
}

// { type: 'style', index } | { type: 'link', href } | { type: 'extraCss' }
BindingResult<napi_value> createSource(napi_env env, const RuleSource& source) {
  BindingResult<napi_value> object = createObject(env);
  if (!object) return object;
  napi_value target = object.value();
  if (auto set = setProperty(env, target, "type", createString(env, sourceKindName(source.kind)));
      !set) {
    return std::move(set).error();
  }
  // Starts out as a success, so a source that is neither a style element nor a linked stylesheet
  // passes the check below with `type` as its only property.
  BindingResult<void> set;
  if (source.kind == CssSourceKind::StyleElement) {
    set = setProperty(env, target, "index",
                      createNumber(env, static_cast<double>(source.styleIndex)));
  } else if (source.kind == CssSourceKind::LinkedStylesheet) {
    set = setProperty(env, target, "href", createString(env, source.href));
  }
  if (!set) return std::move(set).error();
  return target;
}

BindingResult<napi_value> createDropped(napi_env env, const DroppedRule& rule) {
  BindingResult<napi_value> object = createObject(env);
  if (!object) return object;
  napi_value target = object.value();
  // The braced list is evaluated in full, in the order written, before the loop body first runs.
  // All four writes are therefore tried even when the first one fails, and the loop then returns
  // the earliest error in the list. The written order is also the order in which JavaScript
  // enumerates the keys. The lists in the functions below work the same way.
  for (BindingResult<void> set :
       {setProperty(env, target, "rule", createString(env, rule.text)),
        setProperty(env, target, "reason", createString(env, dropReasonName(rule.reason))),
        setProperty(env, target, "detail", createString(env, rule.detail)),
        setProperty(env, target, "source", createSource(env, rule.source))}) {
    if (!set) return std::move(set).error();
  }
  return target;
}

BindingResult<napi_value> createUnmatched(napi_env env, const UnmatchedSelector& selector) {
  BindingResult<napi_value> object = createObject(env);
  if (!object) return object;
  napi_value target = object.value();
  for (BindingResult<void> set :
       {setProperty(env, target, "selector", createString(env, selector.selector)),
        setProperty(env, target, "source", createSource(env, selector.source))}) {
    if (!set) return std::move(set).error();
  }
  return target;
}

// { kind, property, value, suggestion?, selector, source } for a style rule's declaration, or
// { kind, property, value, suggestion?, element, elementIndex } for a style attribute's.
BindingResult<napi_value> createDeclarationProblem(napi_env env,
                                                   const DeclarationProblem& problem) {
  BindingResult<napi_value> object = createObject(env);
  if (!object) return object;
  napi_value target = object.value();
  for (BindingResult<void> set :
       {setProperty(env, target, "kind", createString(env, declarationProblemName(problem.kind))),
        setProperty(env, target, "property", createString(env, problem.property)),
        setProperty(env, target, "value", createString(env, problem.value))}) {
    if (!set) return std::move(set).error();
  }
  // For any other kind the key is left off altogether, so `'suggestion' in problem` is false in
  // JavaScript, not true with an undefined value.
  if (problem.kind == DeclarationProblem::Kind::UnknownProperty) {
    if (auto set = setProperty(env, target, "suggestion", createString(env, problem.suggestion));
        !set) {
      return std::move(set).error();
    }
  }
  // A declaration in a style attribute belongs to an element and has no rule behind it. Returning
  // from this branch keeps `selector` and `source` off the object, so the keys that exist tell the
  // two shapes apart.
  if (problem.inStyleAttribute) {
    for (BindingResult<void> set :
         {setProperty(env, target, "element", createString(env, problem.element)),
          setProperty(env, target, "elementIndex",
                      createNumber(env, static_cast<double>(problem.elementIndex)))}) {
      if (!set) return std::move(set).error();
    }
    return target;
  }
  for (BindingResult<void> set :
       {setProperty(env, target, "selector", createString(env, problem.selector)),
        setProperty(env, target, "source", createSource(env, problem.source))}) {
    if (!set) return std::move(set).error();
  }
  return target;
}

// Serves both the `properties` and the `atRules` list, whose items share one shape.
BindingResult<napi_value> createUse(napi_env env, const FeatureUse& use) {
  BindingResult<napi_value> object = createObject(env);
  if (!object) return object;
  napi_value target = object.value();
  for (BindingResult<void> set :
       {setProperty(env, target, "name", createString(env, use.name)),
        setProperty(env, target, "uses", createNumber(env, static_cast<double>(use.uses)))}) {
    if (!set) return std::move(set).error();
  }
  return target;
}

// Maps a vector to a JavaScript array of the same length and order, calling `create(env, item)`
// for each item. An empty vector gives an empty array, not undefined, so the lists can be iterated
// without a check. The first item that fails ends the loop, and its error is returned in place of
// the partly filled array.
template <class Item, class Create>
BindingResult<napi_value> createArray(napi_env env, const std::vector<Item>& items, Create create) {
  napi_value array;
  if (napi_status status = napi_create_array_with_length(env, items.size(), &array);
      status != napi_ok) {
    return BindingError{errorCodeOf(status), "Failed to create the report"};
  }
  for (std::size_t i = 0; i < items.size(); ++i) {
    BindingResult<napi_value> element = create(env, items[i]);
    if (!element) return element;
    if (napi_status status =
            napi_set_element(env, array, static_cast<std::uint32_t>(i), element.value());
        status != napi_ok) {
      return BindingError{errorCodeOf(status), "Failed to fill in the report"};
    }
  }
  return array;
}

// { selector, property, elements }, the elements by their indexes in document order.
BindingResult<napi_value> createUnpreserved(napi_env env, const UnpreservedCascade& entry) {
  // The items are bare indexes, so a lambda stands in for a builder: elements {4, 9} become the
  // array [4, 9]. The array is made and checked before the object, and the setProperty call below
  // then only attaches it.
  BindingResult<napi_value> elements =
      createArray(env, entry.elements, [](napi_env env, std::size_t index) {
        return createNumber(env, static_cast<double>(index));
      });
  if (!elements) return elements;
  BindingResult<napi_value> object = createObject(env);
  if (!object) return object;
  napi_value target = object.value();
  for (BindingResult<void> set :
       {setProperty(env, target, "selector", createString(env, entry.selector)),
        setProperty(env, target, "property", createString(env, entry.property)),
        setProperty(env, target, "elements", elements)}) {
    if (!set) return std::move(set).error();
  }
  return target;
}

}  // namespace

BindingResult<napi_value> createReportedResult(napi_env env, std::string& html,
                                               const InlineReport& report) {
  BindingResult<napi_value> reportObject = createObject(env);
  if (!reportObject) return reportObject;
  napi_value target = reportObject.value();
  // Each list becomes an array even when it is empty, so all six keys are present in a report that
  // succeeds.
  for (BindingResult<void> set :
       {setProperty(env, target, "dropped", createArray(env, report.dropped, createDropped)),
        setProperty(env, target, "unmatched", createArray(env, report.unmatched, createUnmatched)),
        setProperty(env, target, "declarations",
                    createArray(env, report.declarations, createDeclarationProblem)),
        setProperty(env, target, "properties", createArray(env, report.properties, createUse)),
        setProperty(env, target, "atRules", createArray(env, report.atRules, createUse)),
        setProperty(env, target, "cascade", createArray(env, report.cascade, createUnpreserved))}) {
    if (!set) return std::move(set).error();
  }
  BindingResult<napi_value> result = createObject(env);
  if (!result) return result;
  // The html string, which can be large, is made only once the report is complete, so a report
  // that fails costs no output string. `target` is a plain handle here and converts to a
  // successful result for setProperty.
  for (BindingResult<void> set :
       {setProperty(env, result.value(), "html", createOutputString(env, html)),
        setProperty(env, result.value(), "report", target)}) {
    if (!set) return std::move(set).error();
  }
  return result;
}

}  // namespace parvane::binding
