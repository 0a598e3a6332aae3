#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "support/ScratchFolder.h"

namespace kesta::testing {

// A suite whose movies are made once in a scratch folder (the suite's
// SetUpTestSuite calls MakeSuiteFolder), with an output folder of its own for
// each test, named after the test.
template <typename Suite>
class SuiteFolderTest : public ::testing::Test {
protected:
  static void MakeSuiteFolder(const std::string& name) { folder_ = FreshFolder(name); }
  static void TearDownTestSuite() { std::filesystem::remove_all(folder_); }
  void SetUp() override {
    out_ = folder_ / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(out_);
  }

  static inline std::filesystem::path folder_;
  std::filesystem::path out_;
};

}  // namespace kesta::testing
