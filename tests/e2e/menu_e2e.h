#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace kolven::e2e {

namespace fs = std::filesystem;

inline std::string readWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void writeWhole(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string golden(const char* name) {
  return readWhole(fs::path(KOLVEN_SOURCE_DIR) / "tests/e2e/golden" / name);
}

// The real binary, headless, in a fresh working directory of its own.
struct MenuSession : ::testing::Test {
  fs::path dir;

  MenuSession() {
    dir = fs::temp_directory_path() /
          ("kolven_e2e_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~MenuSession() override { fs::remove_all(dir); }

  // Runs the program on the key script; returns its exit status.
  int run(std::string_view script) {
    writeWhole(dir / "keys.txt", script);
    fs::remove(dir / "screen.txt");
    fs::remove(dir / "bells.txt");
    const std::string command = "cd '" + dir.string() + "' && '" KOLVEN_BINARY
                                "' --keys keys.txt --today 2026-12-20 --screen-text screen.txt"
                                " --bell-log bells.txt > out.txt 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string screen() const { return readWhole(dir / "screen.txt"); }
  std::string bells() const { return readWhole(dir / "bells.txt"); }
  std::string file(const char* name) const { return readWhole(dir / name); }
};

}  // namespace kolven::e2e
