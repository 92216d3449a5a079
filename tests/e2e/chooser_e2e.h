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

// The real binary, headless, working in a directory tree that holds only what
// a test puts there (the key script and the dumps lie beside it).
struct ChooserSession : ::testing::Test {
  kolven::testing::ScratchDirectory scratch{"chooser"};
  const std::filesystem::path dir = scratch.path();
  const std::filesystem::path work = dir / "work";

  ChooserSession() { std::filesystem::create_directories(work); }

  static std::string read(const std::filesystem::path& path) { return kolven::testing::readBytes(path); }
  void put(const std::string& path, std::string_view bytes = "1 2\r\n3 4\r\n") {
    std::filesystem::create_directories((work / path).parent_path());
    kolven::testing::writeBytes(work / path, bytes);
  }
  void mkdir(const std::string& path) { std::filesystem::create_directories(work / path); }

  // Runs the program on the key script; returns its exit status.
  int run(std::string_view script) {
    kolven::testing::writeBytes(dir / "keys.txt", script);
    std::filesystem::remove(dir / "screen.txt");
    std::filesystem::remove(dir / "bells.txt");
    return kolven::testing::runProgram(
        work, "--keys ../keys.txt --today 2026-12-20 --screen-text ../screen.txt --bell-log ../bells.txt"
              " > ../out.txt 2>&1");
  }

  std::string screen() const { return read(dir / "screen.txt"); }
  std::string bells() const { return read(dir / "bells.txt"); }
  // Row 1..25 of the screen text as UTF-8 (the frame's "│" takes three bytes),
  // trailing blanks removed.
  std::string row(int n) const {
    std::istringstream in(screen());
    std::string line;
    for (int i = 0; i < n && std::getline(in, line); ++i) {
    }
    return line;
  }
  static std::string golden(const char* name) { return read(kolven::testing::goldenPath(name)); }
};

}  // namespace kolven::e2e
