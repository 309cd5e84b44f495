// Every case of the html5lib tree-construction suite (scripting on) against our parser.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/test_data.h"
#include "html5lib_tree.h"
#include "suite_files.h"

namespace parvane::html5lib {
namespace {

std::string treeConstructionDir() {
  return test_data::path("conformance/html5lib/tree-construction");
}

// The parameter names one case file, so one test instance covers all of that file's cases and
// keeps going after a mismatch.
class TreeConstruction : public ::testing::TestWithParam<std::string> {};

// The known failures are read once per process and shared by the instances of both suites below.
TEST_P(TreeConstruction, MatchesExpectedTrees) {
  // The list sits beside this file.
  static const std::vector<std::string> known = readKnownFailures(
      (std::filesystem::path(__FILE__).parent_path() / "known_failures.txt").string());
  std::vector<TreeCase> cases = readTreeCases(GetParam());
  // Without this, a file that yields no cases would pass with nothing compared.
  ASSERT_FALSE(cases.empty());
  for (const TreeCase& treeCase : cases) {
    if (treeCase.scriptingOff) continue;
    std::string actual = actualTree(treeCase);
    const std::string& expected = treeCase.expected;
    bool listed = std::find(known.begin(), known.end(), treeCase.id()) != known.end();
    // A listed case must still differ from its expected tree. The lookup compares the whole id()
    // string, so an entry that matches no id has no effect.
    if (listed) {
      EXPECT_NE(actual, expected) << treeCase.id() << " passes now: remove it from the list";
      continue;
    }
    EXPECT_EQ(actual, expected) << treeCase.id() << "\ninput: " << treeCase.data
                                << "\ncontext: " << treeCase.fragmentContext;
  }
}

// An empty listing gives the Html5lib suite no instances and so nothing that could fail; this test
// makes that visible.
TEST(TreeConstructionFiles, HasFiles) {
  PARVANE_SKIP_WITHOUT_TEST_DATA("conformance/html5lib/tree-construction");
  EXPECT_FALSE(suiteFiles(treeConstructionDir(), ".dat").empty());
}

// The directory is listed while tests are being registered, before any test body or skip check
// runs.
INSTANTIATE_TEST_SUITE_P(Html5lib, TreeConstruction,
                         ::testing::ValuesIn(suiteFiles(treeConstructionDir(), ".dat")),
                         suiteFileTestName);

// Cases of our own in the same format, for faults the suite's copy does not cover.
INSTANTIATE_TEST_SUITE_P(OwnCases, TreeConstruction,
                         ::testing::ValuesIn(suiteFiles(
                             (std::filesystem::path(__FILE__).parent_path() / "cases").string(),
                             ".dat")),
                         suiteFileTestName);

}  // namespace
}  // namespace parvane::html5lib
