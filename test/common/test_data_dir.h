#pragma once

// Where the third-party test data is: the conformance suites and the e-mail corpus are kept
// beside the checkout, not in it. PARVANE_TEST_DATA in the environment names the folder holding
// `conformance/` and `corpus/` (a relative path is taken from the repository root); without it,
// the folder CMake was configured with (PARVANE_TEST_DATA_DIR, by default `../shared`).

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace parvane::test_data {

inline std::filesystem::path directory() {
  const char* fromEnvironment = std::getenv("PARVANE_TEST_DATA");
  if (fromEnvironment == nullptr || *fromEnvironment == '\0') return PARVANE_TEST_DATA_DIR;
  std::filesystem::path dir(fromEnvironment);
  return dir.is_absolute() ? dir : std::filesystem::path(PARVANE_SOURCE_DIR) / dir;
}

// `relative` below the test data folder, as a string for the suites' file readers.
inline std::string path(std::string_view relative) {
  return (directory() / relative).string();
}

// Empty when `relative` is there; otherwise the line a skipped suite prints.
inline std::string missing(std::string_view relative) {
  std::filesystem::path wanted = directory() / relative;
  std::error_code error;
  if (std::filesystem::exists(wanted, error)) return {};
  return "third-party test data not found: " + wanted.string() +
         " (set PARVANE_TEST_DATA to the folder holding conformance/ and corpus/)";
}

}  // namespace parvane::test_data
