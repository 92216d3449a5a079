#pragma once
#include <cairo.h>

#include <span>
#include <string>
#include <vector>

#include "output/colour_map.h"
#include "output/contour_labels.h"
#include "output/level_lines.h"
#include "output/picture_contours.h"
#include "output/stroke_set.h"

// A contour map on a picture's page: each level's lines in its colour,
// labelled with the level along the lines, and the key of the levels.
namespace kolven {

// Where figure coordinates land on the page (points, y growing downward).
struct PagePlacement {
  double figureLeft = 0, figureTop = 0;  // the figure point at the page point below
  double pageLeft = 0, pageTop = 0;
  double scale = 1;  // points per figure unit

  LinePoint page(LinePoint f) const {
    return {pageLeft + (f.x - figureLeft) * scale, pageTop + (figureTop - f.y) * scale};
  }
};

// The rectangle of the page the figure is drawn in.
struct PageArea {
  double left = 0, top = 0, right = 0, bottom = 0;
};

// The lines and labels as they will be drawn: worked out from the contours,
// the other ink on the page (which no label may cover) and the font.
struct LevelMap {
  std::vector<float> levels;       // each line's level
  std::vector<std::string> texts;  // each line's label
  LabelledLines labelled;          // the lines' parts in page coordinates
};
// The contours' lines must be finished.
LevelMap layOutLevels(const PictureContours& contours, const PagePlacement& placement, const PageArea& area,
                      std::span<const PageSegment> otherInk, const std::string& fontFamily);

// The parts of the level map's lines as they are stroked: under each level
// of the scale (by its place in the scale), thinned to tolerance (points).
StrokeSet levelStrokes(const LevelMap& map, const LevelScale& scale, double tolerance);

// Draws the lines of the level map, broken under their labels, as strokes
// gives them, and the labels: in a band, only what reaches it.
void drawLevelMap(cairo_t* cr, const LevelMap& map, const StrokeSet& strokes, const LevelScale& scale,
                  const std::string& fontFamily, const Band& band = {});

// The width the key of the levels takes beside the figure.
double levelKeyWidth(const LevelScale& scale, const std::string& fontFamily);
// The least height the key takes beside a figure of any height: its title and
// a bar with room to name several levels.
double levelKeyLeastHeight();
// Draws the key: a bar of the levels' colours from the lowest at the bottom to
// the highest at the top, the levels named beside it (as many as have room),
// and above it what the levels count in.
void drawLevelKey(cairo_t* cr, const LevelScale& scale, const std::string& fontFamily, double left, double top,
                  double height);

// The key's title: "Level" and the unit, one line each.
std::vector<std::string> levelKeyTitle(const LevelScale& scale);

}  // namespace kolven
