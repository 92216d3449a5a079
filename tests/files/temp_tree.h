#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace kolven::testing {

// Each test runs in a fresh directory tree of its own as the current
// directory; the previous one is restored afterwards.
class TempTree : public ::testing::Test {
 protected:
  void SetUp() override {
    char templ[] = "/tmp/kolven_tree_XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    root_ = templ;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(root_);
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(root_);
  }
  static void file(const std::string& path, const std::string& bytes = "1 2 3\r\n") {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static void directory(const std::string& path) { std::filesystem::create_directories(path); }

  std::filesystem::path root_, previous_;
};

}  // namespace kolven::testing
