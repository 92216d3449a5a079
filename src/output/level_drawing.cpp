/*
 * Lays out and draws a contour map in page points, together with the key that names its levels.
 * layOutLevels comes first: it moves the lines onto the page, measures their label texts and lets
 * placeLabels break the lines under the labels. levelStrokes then sorts the broken parts by their
 * level's place in the scale, and drawLevelMap strokes them and sets the labels, changing neither,
 * so that it can run once for each band. The levels, texts and parts of a LevelMap share one
 * index, the line's. The key needs only the scale.
 */
#include "output/level_drawing.h"

#include <algorithm>
#include <cmath>

#include "output/cairo_file.h"
#include "output/svg_text.h"

namespace kolven {

namespace {

constexpr double kLabelSize = 7;  // points
constexpr double kLineWidth = 0.8;
constexpr double kKeySize = 8;
constexpr double kKeyGap = 14;  // between the figure and the bar
constexpr double kBarWidth = 10;
constexpr double kTickLength = 3;
// A level's label text sits this far below the box's middle, in ems, so that
// the digits stand in the middle of the box.
constexpr double kBaselineDrop = 0.36;

void selectFont(cairo_t* cr, const std::string& family, double size) {
  cairo_select_font_face(cr, family.c_str(), CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
}

// The advance rather than the ink's width, so that the blank space around the glyphs counts too.
double advanceOf(cairo_t* cr, const std::string& text) {
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text.c_str(), &extents);
  return extents.x_advance;
}

// Widths of texts measured on a scratch surface.
class Measure {
 public:
  Measure(const std::string& family, double size)
      : surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1)), cr_(cairo_create(surface_.get())) {
    useUnhintedMetrics(cr_.get());
    selectFont(cr_.get(), family, size);
  }
  double width(const std::string& text) { return advanceOf(cr_.get(), text); }

 private:
  // Declared before cr_, which is created from it: members are initialised in the order of their
  // declaration.
  Surface surface_;
  Context cr_;
};

void setColour(cairo_t* cr, Rgb c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

}  // namespace

LevelMap layOutLevels(const PictureContours& contours, const PagePlacement& placement, const PageArea& area,
                      std::span<const PageSegment> otherInk, const std::string& fontFamily) {
  LevelMap map;
  const std::vector<LevelLine>& lines = contours.lines.lines();
  Measure measure(fontFamily, kLabelSize);
  std::vector<LineToLabel> toLabel;
  toLabel.reserve(lines.size());
  map.levels.reserve(lines.size());
  for (const LevelLine& line : lines) {
    map.levels.push_back(line.level);
    map.texts.push_back(contours.scale.text(line.level));
    // Measured at the full kLabelSize; a placed label's own size is a factor on that.
    LineToLabel& on = toLabel.emplace_back(LineToLabel{{}, line.closed, measure.width(map.texts.back())});
    on.points.reserve(line.points.size());
    for (const PicturePoint& p : line.points) on.points.push_back(placement.page({p.x, p.y}));
  }
  LabelSettings settings;
  settings.textHeight = kLabelSize;
  settings.left = area.left;
  settings.top = area.top;
  settings.right = area.right;
  settings.bottom = area.bottom;
  map.labelled = placeLabels(toLabel, otherInk, settings);
  return map;
}

// Finds each line's level by binary search, so scale.levels must ascend.
StrokeSet levelStrokes(const LevelMap& map, const LevelScale& scale, double tolerance) {
  StrokeSet strokes(int(scale.levels.size()));
  std::vector<PicturePoint> points;
  for (size_t n = 0; n < map.levels.size(); ++n) {
    const auto level = std::lower_bound(scale.levels.begin(), scale.levels.end(), map.levels[n]);
    // A line whose level is not exactly one of the scale's is left out: with levels 0, 10 and 20,
    // a line at 10 goes under place 1, while one at 15 finds 20 and is skipped.
    if (level == scale.levels.end() || *level != map.levels[n]) continue;
    for (const std::vector<LinePoint>& part : map.labelled.parts[n]) {
      points.clear();
      for (const LinePoint& p : part) points.push_back({float(p.x), float(p.y)});
      strokes.add(int(level - scale.levels.begin()), points.data(), points.size(), tolerance);
    }
  }
  return strokes;
}

void drawLevelMap(cairo_t* cr, const LevelMap& map, const StrokeSet& strokes, const LevelScale& scale,
                  const std::string& fontFamily, const Band& band) {
  cairo_save(cr);
  cairo_set_line_width(cr, kLineWidth);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // Lines go level by level in the scale's order, a later level over an earlier one where they
  // meet, and the labels follow once all lines are down.
  for (size_t k = 0; k < scale.levels.size(); ++k) {
    setColour(cr, scale.colour(scale.levels[k]));
    strokes.stroke(cr, int(k), band, kLineWidth);
  }
  for (const PlacedLabel& label : map.labelled.labels) {
    // Half the width plus half the height is at least half the diagonal, so it bounds the box at
    // any angle: 10 and 4 give 14, where the corner is about 10.8 from the centre.
    const double reach = label.box.halfWidth + label.box.halfHeight;
    if (label.box.centre.y + reach < band.top || label.box.centre.y - reach > band.bottom) continue;
    const std::string& text = map.texts[label.line];
    selectFont(cr, fontFamily, kLabelSize * label.size);
    setColour(cr, scale.colour(map.levels[label.line]));
    cairo_save(cr);
    cairo_translate(cr, label.box.centre.x, label.box.centre.y);
    cairo_rotate(cr, label.box.angle);
    // The origin is now the box's middle, so the text starts half its advance to the left; the
    // font chosen above must be the label's own size for that advance to fit.
    setText(cr, text, -advanceOf(cr, text) / 2, kBaselineDrop * kLabelSize * label.size);
    cairo_restore(cr);
  }
  cairo_restore(cr);
}

std::vector<std::string> levelKeyTitle(const LevelScale& scale) {
  if (scale.unit.empty()) return {"Level"};
  return {"Level", scale.unit};
}

// The gap, then the wider of the title and of bar, tick, a space of 2 and the longest name: names
// 20 wide and a title 25 wide give 14 + max(35, 25) = 49. drawLevelKey places its parts by the
// same sums.
double levelKeyWidth(const LevelScale& scale, const std::string& fontFamily) {
  Measure measure(fontFamily, kKeySize);
  double labels = 0;
  for (float level : scale.levels) labels = std::max(labels, measure.width(scale.text(level)));
  double title = 0;
  for (const std::string& line : levelKeyTitle(scale)) title = std::max(title, measure.width(line));
  return kKeyGap + std::max(kBarWidth + kTickLength + 2 + labels, title);
}

// Two title lines and eight names at 1.3 times the text size: 19.2 + 83.2 = 102.4 points.
double levelKeyLeastHeight() { return 2 * kKeySize * 1.2 + 8 * kKeySize * 1.3; }

void drawLevelKey(cairo_t* cr, const LevelScale& scale, const std::string& fontFamily, double left, double top,
                  double height) {
  // Returning here also keeps the bar's height from being divided by zero levels.
  if (scale.levels.empty()) return;
  cairo_save(cr);
  selectFont(cr, fontFamily, kKeySize);
  const double x = left + kKeyGap;
  double y = top + kKeySize;
  cairo_set_source_rgb(cr, 0, 0, 0);
  for (const std::string& line : levelKeyTitle(scale)) {
    setText(cr, line, x, y);
    y += kKeySize * 1.2;
  }
  // The bar takes what the title leaves, but is at least 16 points high even when the given height
  // has less room.
  const double barTop = y, barHeight = std::max(height - (barTop - top), kKeySize * 2);
  const size_t n = scale.levels.size();
  const double band = barHeight / double(n);
  // The lowest level at the bottom.
  auto bandTop = [&](size_t k) { return barTop + barHeight - double(k + 1) * band; };
  for (size_t k = 0; k < n; ++k) {
    setColour(cr, scale.colour(scale.levels[k]));
    cairo_rectangle(cr, x, bandTop(k), kBarWidth, band);
    cairo_fill(cr);
  }
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, 0.5);
  cairo_rectangle(cr, x, barTop, kBarWidth, barHeight);
  cairo_stroke(cr);
  // Every m-th level named, so that the names keep apart; 0 among them when it is a level.
  const size_t every = std::max<size_t>(1, size_t(std::ceil(kKeySize * 1.3 / band)));
  const auto zero = std::find(scale.levels.begin(), scale.levels.end(), 0.0f);
  const size_t anchor = zero == scale.levels.end() ? 0 : size_t(zero - scale.levels.begin());
  // Starting at the remainder makes the steps land on the anchor: with bands 4 points high, every
  // third level is named (10.4 / 4 rounded up), and a zero at place 5 gives places 2, 5, 8 and so
  // on.
  for (size_t k = anchor % every; k < n; k += every) {
    const double mid = bandTop(k) + band / 2;
    cairo_move_to(cr, x + kBarWidth, mid);
    cairo_line_to(cr, x + kBarWidth + kTickLength, mid);
    cairo_stroke(cr);
    setText(cr, scale.text(scale.levels[k]), x + kBarWidth + kTickLength + 2, mid + kBaselineDrop * kKeySize);
  }
  cairo_restore(cr);
}

}  // namespace kolven
