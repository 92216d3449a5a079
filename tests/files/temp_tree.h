#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/scratch_directory.h"

namespace kolven::testing {

// Each test runs in a fresh directory tree of its own as the current
// directory; the previous one is restored afterwards.
class TempTree : public ::testing::Test {
 protected:
  static void file(const std::string& path, const std::string& bytes = "1 2 3\r\n") { writeBytes(path, bytes); }
  static void directory(const std::string& path) { std::filesystem::create_directories(path); }

  ScratchDirectory tree_{"tree"};
  CurrentDirectory inTree_{tree_.path()};
};

}  // namespace kolven::testing
