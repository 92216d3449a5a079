#pragma once
// The settings and data of the golden file-making runs (tests/e2e/golden),
// shared by the menu's runs and the batch runs that must match them.
namespace kolven::testing {

// A 5 by 4 grid with a peak, a pit and negative heights, column by column.
inline constexpr const char* kGoldenGrid = "1 2 1 0\r\n2 -4 3 1\r\n1 3 -5 2\r\n0 1 2 -1\r\n1 2 1 0\r\n";
// File-making run without hidden lines.
inline constexpr const char* kRunFilesCfg =
    "\"GRID.DAT\",\"RUN\",4,5,1,1,\"N\",\"N\",0,1.5,30,30,1,\"S\",\"N\"\r\n"
    "\"Y AXIS\",\"X AXIS\",1,1,0,0\r\n";
// Hidden lines, decibels to the cut-off, steps leaving a remainder, real axis scales.
inline constexpr const char* kHiddenDbGrid =
    "0.5 -1 2 0.01 1\r\n3 0.2 0.7 1 2\r\n1 4 0.05 2 0.3\r\n2 1 3 0.5 1\r\n0.1 0.3 1 2 4\r\n";
inline constexpr const char* kHiddenDbCfg =
    "\"GRID.DAT\",\"RUN\",5,5,3,2,\"MAX\",\"Y\",20,0.8,45,35,5,\"S\",\"Y\"\r\n"
    "\"Y\",\"X\",2,.5,100,-5\r\n";

}  // namespace kolven::testing
