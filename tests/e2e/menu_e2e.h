#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include "support/headless_program.h"
#include "support/scratch_directory.h"

namespace kolven::e2e {

namespace fs = std::filesystem;

using kolven::testing::readBytes;
using kolven::testing::writeBytes;

inline std::string golden(const char* name) { return readBytes(kolven::testing::goldenPath(name)); }

// The real binary, headless, in a fresh working directory of its own.
struct MenuSession : ::testing::Test {
  kolven::testing::ScratchDirectory scratch{"menu"};
  const fs::path dir = scratch.path();

  // Runs the program on the key script; returns its exit status.
  int run(std::string_view script) {
    writeBytes(dir / "keys.txt", script);
    fs::remove(dir / "screen.txt");
    fs::remove(dir / "bells.txt");
    return kolven::testing::runProgram(
        dir, "--keys keys.txt --today 2026-12-20 --screen-text screen.txt --bell-log bells.txt > out.txt 2>&1");
  }

  std::string screen() const { return readBytes(dir / "screen.txt"); }
  std::string bells() const { return readBytes(dir / "bells.txt"); }
  std::string file(const char* name) const { return readBytes(dir / name); }
};

}  // namespace kolven::e2e
