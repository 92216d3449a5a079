#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/scratch_directory.h"

namespace kolven::testing {

// The lines of text whose every line ends in CR LF, without their ends. A last
// line without CR LF, or a bare LF inside a line, fails the test.
inline std::vector<std::string> crlfLines(std::string_view bytes) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < bytes.size();) {
    const size_t end = bytes.find("\r\n", start);
    EXPECT_NE(end, std::string_view::npos) << "a last line without CR LF";
    if (end == std::string_view::npos) break;
    std::string line(bytes.substr(start, end - start));
    EXPECT_EQ(line.find('\n'), std::string::npos) << "a bare LF in: " << line;
    lines.push_back(std::move(line));
    start = end + 2;
  }
  return lines;
}

// The lines of a text whose lines end in LF alone (standard output, a screen
// dump), without their ends; a last line without LF counts too.
inline std::vector<std::string> lfLines(std::string_view text) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

inline std::vector<std::string> crlfFileLines(const std::filesystem::path& file) { return crlfLines(readBytes(file)); }

}  // namespace kolven::testing
