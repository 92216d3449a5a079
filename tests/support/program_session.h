#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "support/headless_program.h"
#include "support/scratch_directory.h"
#include "support/text_cells.h"

namespace kolven::testing {

// The real binary, headless, working in a directory that holds only what a
// test puts there; the key script and the dumps lie beside it.
struct ProgramSession : ::testing::Test {
  ScratchDirectory scratch{"session"};
  const std::filesystem::path dir = scratch.path();
  const std::filesystem::path work = dir / "work";

  ProgramSession() { std::filesystem::create_directories(work); }

  void put(const std::string& path, std::string_view bytes = "1 2\r\n3 4\r\n") {
    std::filesystem::create_directories((work / path).parent_path());
    writeBytes(work / path, bytes);
  }
  void mkdir(const std::string& path) { std::filesystem::create_directories(work / path); }
  std::string file(const std::string& path) const { return readBytes(work / path); }
  bool exists(const std::string& path) const { return std::filesystem::exists(work / path); }

  // Runs the program on the key script; returns its exit status.
  int run(std::string_view script) {
    writeBytes(dir / "keys.txt", script);
    std::filesystem::remove(dir / "screen.txt");
    std::filesystem::remove(dir / "bells.txt");
    return runProgram(work,
                      "--keys ../keys.txt --today 2026-12-20 --screen-text ../screen.txt --bell-log ../bells.txt"
                      " > ../out.txt 2>&1");
  }

  std::string screen() const { return readBytes(dir / "screen.txt"); }
  std::string bells() const { return readBytes(dir / "bells.txt"); }
  // Row 1..25 of the screen as UTF-8 (the frame's "│" takes three bytes).
  std::string row(int n) const { return dumpRow(screen(), n); }
  static std::string golden(const char* name) { return readBytes(goldenPath(name)); }
};

inline std::string repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

}  // namespace kolven::testing
