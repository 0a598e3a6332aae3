/*
 * Gives each test program one temporary root and hands out emptied folders below it. A
 * ScratchFolder removes its own folder when it is destroyed, and a global GoogleTest environment
 * removes the whole root after the last test.
 */
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

#include "render/StagingFolder.h"

namespace kesta {
namespace fs = std::filesystem;
namespace {

class RemoveTestRoot : public testing::Environment {
public:
  void TearDown() override {
    std::error_code ignored;  // a leftover temporary folder is no test failure
    fs::remove_all(TestRoot(), ignored);
  }
};

// Initialised before main runs, so the environment is registered before the tests start.
// GoogleTest takes ownership of the object and deletes it.
const testing::Environment* const kRemoveTestRoot = testing::AddGlobalTestEnvironment(new RemoveTestRoot);

}  // namespace

// The process id keeps programs that run at the same time apart.
fs::path TestRoot() {
  static const fs::path root = fs::path(testing::TempDir()) / ("kesta_tests_" + std::to_string(getpid()));
  return root;
}

// A second call with the same name wipes what the first one left. These overloads throw, so a test
// does not go on with old files in its folder.
fs::path FreshFolder(const std::string& name) {
  const fs::path folder = TestRoot() / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

ScratchFolder::ScratchFolder() {
  const auto* test = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = "scratch";
  if (test != nullptr) name = std::string(test->test_suite_name()) + "." + test->name();
  // A slash would otherwise make nested folders: "Movies/Seek.Lands/0" becomes
  // "Movies_Seek.Lands_0".
  std::replace(name.begin(), name.end(), '/', '_');  // parameterised tests have slashes in their names
  path_ = FreshFolder(name);
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;  // TestRoot goes at the end anyway
  fs::remove_all(path_, ignored);
}

std::set<std::string> ScratchFolder::Names() const {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(path_)) names.insert(entry.path().filename().string());
  return names;
}

std::vector<std::string> FileNamesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename() != kOwnerMarkName) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string FileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace kesta
