#pragma once
#include <string_view>

namespace kolven {

// The Plotik parameter file as every figure writes it, 444 lines ending in
// "\n", with five fields: {lineCount} (the data file's line count),
// {dataFileName}, {axisMin} and {axisMax} (the plot window's bounds) and
// {caption} (the data file's name with its range).
extern const std::string_view kPlotikTemplate;

}  // namespace kolven
