#pragma once
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "support/scratch_directory.h"

namespace kolven::testing {

// Runs the real program in the directory with the arguments (key script, dumps,
// redirections) and returns its exit status, -1 when it did not exit.
inline int runProgram(const std::filesystem::path& directory, std::string_view arguments) {
  std::string command = "cd '" + directory.string() + "' && '" KOLVEN_BINARY "' ";
  command.append(arguments);
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A golden file of the end-to-end tests.
inline std::filesystem::path goldenPath(std::string_view name) {
  return std::filesystem::path(KOLVEN_SOURCE_DIR) / "tests/e2e/golden" / name;
}

}  // namespace kolven::testing
