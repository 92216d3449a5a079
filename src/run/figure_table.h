#pragma once
#include <array>
#include <string_view>

#include "core/figure_view.h"

namespace kolven {

// What one part of a figure draws.
enum class Drawing { Wireframe, Contours };

// One drawing of a figure: what, where on the page, and the multiple of the
// height factor (a wireframe) or of the contour spacing (contours) it uses.
struct FigurePart {
  Drawing drawing;
  PagePlace place;
  int multiple = 1;
  int overviewCell = 0;
};

// The header of a figure's line-data file: the plot window's range with empty
// axis titles, or the real range with the axis titles of the settings.
enum class FileHeader { PlotRange, RealRange };

// How a figure is seen: as the settings say, or from straight above in the
// real units of the axes (azimuth 180, elevation 90, no frame).
enum class Seen { AsSet, FromAboveInRealUnits };

// One figure a run makes. The overview's cells have no kind and no files.
struct FigurePlan {
  FigureKind kind = FigureKind::None;
  std::string_view code{};                // the figure's kind in a Plotik parameter file: "D", "C", "DC", "GC"
  std::string_view extension{};           // of its line-data file
  std::string_view parameterExtension{};  // of its Plotik parameter file; empty for none
  FileHeader header = FileHeader::PlotRange;
  Seen seen = Seen::AsSet;
  std::array<FigurePart, 2> parts{};
  int partCount = 1;
};

// The file-making run's four figures, in the order they are made.
inline constexpr std::array<FigurePlan, 4> kFileFigures = {{
    {FigureKind::Wireframe,
     "D",
     ".XYA",
     ".PKA",
     FileHeader::PlotRange,
     Seen::AsSet,
     {{{Drawing::Wireframe, PagePlace::Whole}}},
     1},
    {FigureKind::Contours,
     "C",
     ".XYC",
     ".PKC",
     FileHeader::PlotRange,
     Seen::AsSet,
     {{{Drawing::Contours, PagePlace::Whole}}},
     1},
    {FigureKind::HalfSize,
     "DC",
     ".XYB",
     ".PKB",
     FileHeader::PlotRange,
     Seen::AsSet,
     {{{Drawing::Wireframe, PagePlace::LowerHalf}, {Drawing::Contours, PagePlace::UpperHalf}}},
     2},
    {FigureKind::TopView,
     "GC",
     ".XY",
     "",
     FileHeader::RealRange,
     Seen::FromAboveInRealUnits,
     {{{Drawing::Contours, PagePlace::Whole}}},
     1},
}};

// The overview's six cells: the wireframe at 1, 5 and 10 times the height
// factor on top, the contour map at 1, 2 and 4 times the spacing below.
inline constexpr std::array<FigurePlan, 6> kOverviewFigures = {{
    {.parts = {{{Drawing::Wireframe, PagePlace::OverviewCell, 1, 0}}}},
    {.parts = {{{Drawing::Wireframe, PagePlace::OverviewCell, 5, 1}}}},
    {.parts = {{{Drawing::Wireframe, PagePlace::OverviewCell, 10, 2}}}},
    {.parts = {{{Drawing::Contours, PagePlace::OverviewCell, 1, 3}}}},
    {.parts = {{{Drawing::Contours, PagePlace::OverviewCell, 2, 4}}}},
    {.parts = {{{Drawing::Contours, PagePlace::OverviewCell, 4, 5}}}},
}};

}  // namespace kolven
