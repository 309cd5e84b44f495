#pragma once

// The shared e-mail corpus that the benchmarks run over.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/test_data_dir.h"

namespace parvane::bench {

struct CorpusFile {
  std::string name;  // "<folder>/<file>.html"
  std::string html;
};

// Every .html document of the corpus, in directory order; none when the corpus is not there.
inline std::vector<CorpusFile> readCorpus() {
  std::vector<CorpusFile> files;
  std::filesystem::path root = test_data::directory() / "corpus";
  if (!std::filesystem::exists(root)) return files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".html") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    files.push_back(
        {entry.path().parent_path().filename().string() + "/" + entry.path().filename().string(),
         contents.str()});
  }
  return files;
}

}  // namespace parvane::bench
