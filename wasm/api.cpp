// The C API of the WebAssembly build, over the module's memory. The JavaScript wrapper
// (lib/wasm/instance.js) converts a call's options once, into a handle, writes the texts into
// blocks from parvane_alloc, runs the call, and reads its output (or the failure's code and
// message) and its report before the next call replaces them. One call runs at a time.
//
// JavaScript values (the options, their fields, a text argument that is not a string) are
// handles into the wrapper's table of the call's values, read through HostValueSource by the
// conversion that the native add-on runs too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "host_value_source.h"
#include "options.h"
#include "parvane/parvane.h"
#include "report_json.h"
#include "text_forms.h"

namespace {

using parvane::binding::BindingError;
using parvane::binding::ConvertedOptions;
using parvane::binding::OutputForm;
using parvane::binding::ValueRef;

// What the last call left for the wrapper to read.
struct CallResult {
  std::string output;  // the HTML, or the failure's message
  std::string report;  // JSON, for a call with a report
  std::string_view code;
};

CallResult& lastCall() {
  static CallResult result;
  return result;
}

// The last call's output in the form the host makes its string from, as parvane_prepare_output
// left it; the UTF-16 units are kept for the next call.
struct PreparedText {
  parvane::binding::PreparedOutput output;
  parvane::binding::Utf16Buffer units;
};

PreparedText& preparedText() {
  static PreparedText prepared;
  return prepared;
}

int fail(BindingError error) {
  CallResult& result = lastCall();
  result.code = parvane::binding::errorCodeName(error.code);
  result.output = std::move(error.reason);
  return 1;
}

enum class CallKind : int {
  Document = 0,
  Fragment = 1,
  DocumentWithReport = 2,
  FragmentWithReport = 3
};

}  // namespace

extern "C" {

__attribute__((export_name("parvane_alloc"))) char* parvaneAlloc(std::size_t size) {
  return static_cast<char*>(std::malloc(size == 0 ? 1 : size));
}

__attribute__((export_name("parvane_free"))) void parvaneFree(char* block) {
  std::free(block);
}

__attribute__((export_name("parvane_version"))) const char* parvaneVersion() {
  return PARVANE_VERSION;
}

// The options' field names, in the order their values are passed: the number of them, and each
// as a NUL-terminated string.
__attribute__((export_name("parvane_option_field_count"))) std::size_t parvaneOptionFieldCount() {
  return parvane::binding::optionFieldNames().size();
}
__attribute__((export_name("parvane_option_field_name"))) const char* parvaneOptionFieldName(
    std::size_t index) {
  return parvane::binding::optionFieldNames()[index].data();
}

// Converts the options value and the values of its fields (`fieldCount` handles, none to have
// the fields read by name). Returns the converted options, for parvane_inline and then
// parvane_options_free, or null when they fail: the failure is the last call's.
__attribute__((export_name("parvane_convert_options"))) ConvertedOptions* parvaneConvertOptions(
    std::uint32_t options, const std::uint32_t* fields, std::size_t fieldCount) {
  static_assert(sizeof(ValueRef) == sizeof(std::uint32_t));
  parvane::wasm::HostValueSource source;
  auto converted = parvane::binding::convertOptions(
      source, static_cast<ValueRef>(options),
      std::span(reinterpret_cast<const ValueRef*>(fields), fieldCount));
  if (!converted) {
    fail(std::move(converted).error());
    return nullptr;
  }
  return new ConvertedOptions(std::move(converted).value());
}

// The handle of the options' AbortSignal, or -1 when they have none.
__attribute__((export_name("parvane_options_signal"))) std::int32_t parvaneOptionsSignal(
    const ConvertedOptions* options) {
  if (!options->signal) return -1;
  return static_cast<std::int32_t>(*options->signal);
}

__attribute__((export_name("parvane_options_free"))) void parvaneOptionsFree(
    ConvertedOptions* options) {
  delete options;
}

// Fails with the message that a text argument which is not a string gets.
__attribute__((export_name("parvane_refuse_text"))) int parvaneRefuseText(std::uint32_t value) {
  parvane::wasm::HostValueSource source;
  auto text = parvane::binding::convertTextArgument(source, static_cast<ValueRef>(value));
  if (!text) return fail(std::move(text).error());
  return 0;
}

// Runs one call with converted options, which it leaves as they are. Returns 0 when the call
// succeeded and 1 when it failed.
__attribute__((export_name("parvane_inline"))) int parvaneInline(
    int kind, const ConvertedOptions* options, const char* html, std::size_t htmlSize,
    const char* css, std::size_t cssSize) {
  using namespace parvane;
  CallResult& result = lastCall();
  result.report.clear();
  Inliner inliner(options->inliner);
  const std::string_view input(html, htmlSize);
  const auto callKind = static_cast<CallKind>(kind);
  const bool fragment = callKind == CallKind::Fragment || callKind == CallKind::FragmentWithReport;
  const bool withReport =
      callKind == CallKind::DocumentWithReport || callKind == CallKind::FragmentWithReport;
  InlineReport report;
  const CallOptions call{.output = &result.output, .report = withReport ? &report : nullptr};
  Result<std::string> inlined =
      fragment ? inliner.inlineFragment(input, std::string_view(css, cssSize), call)
               : inliner.inlineDocument(input, call);
  if (!inlined) {
    result.code = "GenericFailure";
    result.output = inlined.error().display();
    return 1;
  }
  if (withReport) parvane::wasm::writeReportJson(report, result.report);
  return 0;
}

// The plain text of a document, lines wrapped at `wordwrap` code points (0: not wrapped). Returns
// 0 when it succeeded and 1 when it failed, as parvane_inline does.
__attribute__((export_name("parvane_to_plain_text"))) int parvaneToPlainText(
    const char* html, std::size_t htmlSize, std::uint32_t wordwrap) {
  CallResult& result = lastCall();
  parvane::Result<std::string> text = parvane::toPlainText(
      std::string_view(html, htmlSize), parvane::PlainTextOptions{.wordwrap = wordwrap});
  if (!text) {
    result.code = "GenericFailure";
    result.output = text.error().display();
    return 1;
  }
  result.output = std::move(text).value();
  return 0;
}

__attribute__((export_name("parvane_output"))) const char* parvaneOutput() {
  return lastCall().output.data();
}
__attribute__((export_name("parvane_output_size"))) std::size_t parvaneOutputSize() {
  return lastCall().output.size();
}
// Turns the last call's output into the form a JavaScript string is made from fastest, for a
// host that makes strings from Latin-1 and UTF-16 as well as UTF-8: Latin-1 over the output
// itself when every character fits it, else UTF-16 for an output up to a million units, else the
// UTF-8 as it is. Returns the form (0 Latin-1, 1 UTF-16, 2 UTF-8); parvane_prepared_data and
// parvane_prepared_length give its bytes or units. The UTF-8 output is used up.
__attribute__((export_name("parvane_prepare_output"))) int parvanePrepareOutput() {
  PreparedText& prepared = preparedText();
  prepared.output = parvane::binding::prepareOutput(lastCall().output, prepared.units);
  switch (prepared.output.form) {
    case OutputForm::Latin1:
      return 0;
    case OutputForm::Utf16:
      return 1;
    case OutputForm::Utf8:
      break;
  }
  return 2;
}
__attribute__((export_name("parvane_prepared_data"))) const void* parvanePreparedData() {
  const PreparedText& prepared = preparedText();
  if (prepared.output.form == OutputForm::Utf16) return prepared.units.data();
  return lastCall().output.data();
}
__attribute__((export_name("parvane_prepared_length"))) std::size_t parvanePreparedLength() {
  return preparedText().output.length;
}

__attribute__((export_name("parvane_report"))) const char* parvaneReport() {
  return lastCall().report.data();
}
__attribute__((export_name("parvane_report_size"))) std::size_t parvaneReportSize() {
  return lastCall().report.size();
}
__attribute__((export_name("parvane_error_code"))) const char* parvaneErrorCode() {
  return lastCall().code.data();
}
__attribute__((export_name("parvane_error_code_size"))) std::size_t parvaneErrorCodeSize() {
  return lastCall().code.size();
}

}  // extern "C"
