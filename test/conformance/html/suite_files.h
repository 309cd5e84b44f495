#pragma once

// The data files of an html5lib suite folder as test parameters, one test per file.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace parvane::html5lib {

// The paths of the files in `dir` with the given extension, sorted so that runs list alike.
inline std::vector<std::string> suiteFiles(const std::string& dir, std::string_view extension) {
  std::vector<std::string> files;
  std::error_code error;
  if (!std::filesystem::is_directory(dir, error)) return files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() == extension) files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// A suite file's test name: its stem, with every character but letters and digits made '_', as
// test names allow no others.
inline std::string suiteFileTestName(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = std::filesystem::path(info.param).stem().string();
  std::replace_if(
      name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); },
      '_');
  return name;
}

}  // namespace parvane::html5lib
