#pragma once

#include <node_api.h>

#include <span>
#include <vector>

#include "errors.h"

namespace parvane::binding {

// Builds the JavaScript value of one export.
using ExportCreator = BindingResult<napi_value> (*)(napi_env env);

struct ExportEntry {
  const char* name;
  ExportCreator create;
};

// The module's exports in registration order. Filled while the shared library loads, before
// Node-API initialises the module; read once per initialisation.
class ExportTable {
 public:
  static ExportTable& instance();

  void add(ExportEntry entry) { entries_.push_back(entry); }
  std::span<const ExportEntry> entries() const { return entries_; }

 private:
  ExportTable() = default;

  std::vector<ExportEntry> entries_;
};

}  // namespace parvane::binding
