#pragma once
#include <sstream>
#include <string>

#include "platform/screen_text.h"
#include "platform/text_layer.h"

namespace kolven::testing {

// The bytes of count cells of the text layer from (row, column).
inline std::string cellText(const platform::TextLayer& text, int row, int column, int count) {
  std::string cells;
  for (int c = column; c < column + count; ++c) cells.push_back(char(text.at(row, c).code));
  return cells;
}

// Row 1..25 of a screen text dump (UTF-8, trailing blanks removed).
inline std::string dumpRow(const std::string& screenText, int row) {
  std::istringstream in(screenText);
  std::string line;
  for (int i = 0; i < row && std::getline(in, line); ++i) {
  }
  return line;
}

// Row 1..25 of the text layer as the screen text dump shows it.
inline std::string screenRow(const platform::TextLayer& text, int row) {
  return dumpRow(platform::screenText(text), row);
}

}  // namespace kolven::testing
