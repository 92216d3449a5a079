#include "output/figure_picture.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include "core/failure_messages.h"
#include "core/number_format.h"
#include "core/ordered_work.h"
#include "output/cairo_file.h"
#include "output/level_drawing.h"
#include "output/stroke_set.h"
#include "output/svg_text.h"
#include "platform/background_queue.h"
#include "platform/cp932.h"
#include "platform/png_writer.h"
#include "platform/stop_signal.h"

namespace kolven {

namespace {

// The screen's sixteen colours as they read on white paper: the light ones
// darkened, white and light grey drawn near black. Colour 0 is the screen's
// background and draws nothing.
struct Ink {
  double r, g, b;
};
constexpr std::array<Ink, 16> kPaperInk = {{
    {1, 1, 1},
    {0x1f / 255.0, 0x4e / 255.0, 0xc8 / 255.0},
    {0x1b / 255.0, 0x85 / 255.0, 0x1b / 255.0},
    {0x00 / 255.0, 0x7c / 255.0, 0x8a / 255.0},
    {0xc0 / 255.0, 0x1c / 255.0, 0x1c / 255.0},
    {0xa3 / 255.0, 0x1f / 255.0, 0x9b / 255.0},
    {0x8c / 255.0, 0x5a / 255.0, 0x00 / 255.0},
    {0x30 / 255.0, 0x30 / 255.0, 0x30 / 255.0},
    {0x6e / 255.0, 0x6e / 255.0, 0x6e / 255.0},
    {0x3a / 255.0, 0x6e / 255.0, 0xe0 / 255.0},
    {0x2e / 255.0, 0xa0 / 255.0, 0x2e / 255.0},
    {0x00 / 255.0, 0x99 / 255.0, 0xaa / 255.0},
    {0xe0 / 255.0, 0x40 / 255.0, 0x40 / 255.0},
    {0xc0 / 255.0, 0x40 / 255.0, 0xb8 / 255.0},
    {0xa8 / 255.0, 0x8a / 255.0, 0x00 / 255.0},
    {0, 0, 0},
}};

// A font with the Japanese glyphs of Shift-JIS titles as well as Latin ones.
constexpr const char* kFontFamily = "IPAGothic";
constexpr double kMargin = 24, kGap = 18;  // points: around the page, between cells
constexpr double kCaptionSize = 10, kTickSize = 9, kTitleSize = 11, kFigureTitleSize = 11;
constexpr double kAxisLeft = 64, kAxisBelow = 44;  // the top view's room for tick numbers and titles
constexpr double kTickLength = 5, kLabelGap = 3;
constexpr double kLineWidth = 0.6;
// Polyline points within this of the line through the points kept around
// them add nothing a reader could see: a PNG draws them within half a pixel,
// SVG and PDF within a fiftieth of a point. A grid denser than the PNG's
// pixels then costs about what its pixels cost. Contour lines keep a fifth of
// that in a PNG: their small closed rings, a few pixels across, would turn
// into polygons.
constexpr double kPngTolerancePixels = 0.5, kPngLevelTolerancePixels = 0.1, kVectorTolerancePoints = 0.02;

std::string tickText(double value) {
  // Beyond single precision's normal range its digits would mislead.
  if (value != 0 && std::fabs(value) < 1e-37) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3G", value);
    return text;
  }
  return bareForm(float(value));
}

void setInk(cairo_t* cr, int colour) {
  const Ink& ink = kPaperInk[size_t(colour & 15)];
  cairo_set_source_rgb(cr, ink.r, ink.g, ink.b);
}

void selectFont(cairo_t* cr, double size) {
  cairo_select_font_face(cr, kFontFamily, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
}

// The size of a text as the pictures set it, measured once on a scratch surface.
struct TextSize {
  double width, ascent, descent;
};

class Measure {
 public:
  Measure() : surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1)), cr_(cairo_create(surface_.get())) {
    useUnhintedMetrics(cr_.get());
  }
  TextSize operator()(const std::string& utf8, double size) const {
    selectFont(cr_.get(), size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr_.get(), utf8.c_str(), &extents);
    cairo_font_extents_t font;
    cairo_font_extents(cr_.get(), &font);
    return {extents.x_advance, font.ascent, font.descent};
  }

 private:
  Surface surface_;
  Context cr_;
};

// Text at (x, y) on the baseline: anchor 0 left, 0.5 centre, 1 right.
void showText(cairo_t* cr, const std::string& utf8, double x, double y, double anchor) {
  if (utf8.empty()) return;
  cairo_text_extents_t extents;
  cairo_text_extents(cr, utf8.c_str(), &extents);
  setText(cr, utf8, x - anchor * extents.x_advance, y);
}

struct Vec {
  double x, y;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator*(Vec a, double k) { return {a.x * k, a.y * k}; }

// A text placed in page coordinates, centred on a point.
struct PlacedText {
  std::string utf8;
  double size;
  Vec centre;
  TextSize extent;
  double left() const { return centre.x - extent.width / 2; }
  double right() const { return centre.x + extent.width / 2; }
  double top() const { return centre.y - (extent.ascent + extent.descent) / 2; }
  double bottom() const { return centre.y + (extent.ascent + extent.descent) / 2; }
};

// The drawn parts of a figure's 3-D axes, relative to the figure's place on
// the page: figure coordinates in, page offsets out.
struct AxisMarks {
  std::vector<std::array<Vec, 2>> lines;  // axis lines and ticks
  std::vector<PlacedText> texts;
};

// How far a text of this extent reaches along the unit direction n from its centre.
double reach(const TextSize& t, Vec n) {
  return std::fabs(n.x) * t.width / 2 + std::fabs(n.y) * (t.ascent + t.descent) / 2;
}

// Ticks along a base edge from a to b (grid coordinates along the edge's own
// axis go from g0 to g1), each with its real value, pointing away from the
// base frame's centre; the title beyond them.
void edgeAxis(AxisMarks& marks, const Measure& measure, Vec a, Vec b, double g0, double g1, const RealAxis& axis,
              Vec centre) {
  const Vec along = b - a;
  const double length = std::hypot(along.x, along.y);
  Vec n{0, 1};  // down the page where the edge has no direction of its own
  if (length > 1e-9) {
    n = {along.y / length, -along.x / length};
    const Vec mid = (a + b) * 0.5;
    if ((mid.x - centre.x) * n.x + (mid.y - centre.y) * n.y < 0) n = n * -1;
  }
  marks.lines.push_back({a, b});
  double furthest = 0;
  const std::vector<double> ticks =
      axis.factor != 0 && g1 != g0 ? roundTicks(axis.real(g0), axis.real(g1)) : std::vector<double>{};
  // An edge too short to hold its ticks a number's height apart (the height
  // axis of a grid far wider than its heights) shows none: they would merge
  // into a blot.
  const bool roomForTicks =
      ticks.size() < 2 || length * std::fabs((axis.figure(ticks[1]) - axis.figure(ticks[0])) / (g1 - g0)) >= kTickSize;
  if (roomForTicks) {
    for (double r : ticks) {
      const double t = (axis.figure(r) - g0) / (g1 - g0);
      if (!(t >= -1e-9 && t <= 1 + 1e-9)) continue;
      const Vec p = a + along * t;
      marks.lines.push_back({p, p + n * kTickLength});
      PlacedText text{tickText(r), kTickSize, {}, measure(tickText(r), kTickSize)};
      const double d = kTickLength + kLabelGap + reach(text.extent, n);
      text.centre = p + n * d;
      // Where edges meet, a number that would run into another is left out.
      const bool clear = std::none_of(marks.texts.begin(), marks.texts.end(), [&](const PlacedText& other) {
        return text.left() < other.right() && other.left() < text.right() && text.top() < other.bottom() &&
               other.top() < text.bottom();
      });
      if (!clear) continue;
      furthest = std::max(furthest, d + reach(text.extent, n));
      marks.texts.push_back(std::move(text));
    }
  }
  const std::string title = platform::cp932ToUtf8(axis.title);
  if (title.empty()) return;
  PlacedText text{title, kTitleSize, {}, measure(title, kTitleSize)};
  text.centre = (a + b) * 0.5 + n * (std::max(furthest, kTickLength) + kLabelGap * 2 + reach(text.extent, n));
  marks.texts.push_back(std::move(text));
}

// Where a figure lands on its page and what stands around it.
struct Placed {
  const FigurePicture* figure;
  double left, right, bottom, top;  // the figure coordinates shown, axes included
  double scale;                     // points per figure unit
  double plotW, plotH;              // points
  double marginLeft = 0, marginRight = 0, marginTop = 0, marginBottom = 0;
  double plotLeft = 0, plotTop = 0;  // on the page
  AxisMarks marks;                   // offsets from the plot's top left
  std::optional<LevelMap> levels;    // a contour map's lines and labels, laid out once

  Vec page(double x, double y) const { return {plotLeft + (x - left) * scale, plotTop + (top - y) * scale}; }
  Vec local(double x, double y) const { return {(x - left) * scale, (top - y) * scale}; }
  double width() const { return marginLeft + plotW + marginRight; }
  double height() const { return marginTop + plotH + marginBottom; }
};

Vec surfacePoint(const SurfaceAxes& s, double x, double y, double w) {
  return {s.ux * x + s.uy * y + s.uw * w + s.u0, s.vx * x + s.vy * y + s.vw * w + s.v0};
}

// The base frame's two front edges (nothing of the surface lies beyond them
// on the page) as the X and Y axes, and the heights at the leftmost corner.
void surfaceMarks(Placed& f, const SurfaceAxes& s, const Measure& measure) {
  struct Corner {
    double x, y;
    Vec at;
  };
  std::array<Corner, 4> corners = {{{s.x0, s.y0, {}}, {s.x1, s.y0, {}}, {s.x0, s.y1, {}}, {s.x1, s.y1, {}}}};
  Vec centre{0, 0};
  for (Corner& c : corners) {
    const Vec p = surfacePoint(s, c.x, c.y, s.base);
    c.at = f.local(p.x, p.y);
    centre = centre + c.at * 0.25;
  }
  auto lowest = std::max_element(corners.begin(), corners.end(), [](const Corner& a, const Corner& b) {
    return a.at.y < b.at.y || (a.at.y == b.at.y && a.at.x > b.at.x);
  });
  auto cornerAt = [&](double x, double y) -> const Corner& {
    for (const Corner& c : corners)
      if (c.x == x && c.y == y) return c;
    return corners[0];
  };
  const double otherX = lowest->x == s.x0 ? s.x1 : s.x0, otherY = lowest->y == s.y0 ? s.y1 : s.y0;
  const Corner& alongX = cornerAt(otherX, lowest->y);
  const Corner& alongY = cornerAt(lowest->x, otherY);
  edgeAxis(f.marks, measure, lowest->at, alongX.at, lowest->x, alongX.x, s.x, centre);
  edgeAxis(f.marks, measure, lowest->at, alongY.at, lowest->y, alongY.y, s.y, centre);
  if (!s.heightAxis || !(s.high > s.low) || s.height.factor == 0) return;
  const Corner& left = *std::min_element(corners.begin(), corners.end(),
                                         [](const Corner& a, const Corner& b) { return a.at.x < b.at.x; });
  const Vec lowPoint = surfacePoint(s, left.x, left.y, s.low), highPoint = surfacePoint(s, left.x, left.y, s.high);
  const Vec a = f.local(lowPoint.x, lowPoint.y), b = f.local(highPoint.x, highPoint.y);
  // Just outside the surface, which reaches this corner's line on the page.
  const Vec out{-kTickLength, 0};
  edgeAxis(f.marks, measure, a + out, b + out, s.low, s.high, s.height, a + Vec{1, 0});
}

// The base frame and the height axis at its leftmost corner.
void widenTo(Placed& f, const SurfaceAxes& s) {
  auto take = [&](Vec p) {
    f.left = std::min(f.left, p.x);
    f.right = std::max(f.right, p.x);
    f.bottom = std::min(f.bottom, p.y);
    f.top = std::max(f.top, p.y);
  };
  Vec leftmost{INFINITY, 0};
  for (double x : {s.x0, s.x1})
    for (double y : {s.y0, s.y1}) {
      const Vec p = surfacePoint(s, x, y, s.base);
      take(p);
      if (p.x < leftmost.x) leftmost = {x, y};
    }
  if (s.heightAxis) {
    take(surfacePoint(s, leftmost.x, leftmost.y, s.low));
    take(surfacePoint(s, leftmost.x, leftmost.y, s.high));
  }
}

Placed place(const FigurePicture& p, double cellLongSide, const Measure& measure, bool ownKey) {
  Placed f{&p, p.left, p.right, p.bottom, p.top, 1, 0, 0, 0, 0, 0, 0, 0, 0, {}, {}};
  if (p.surface) widenTo(f, *p.surface);
  const double w = std::max(f.right - f.left, 1e-300), h = std::max(f.top - f.bottom, 1e-300);
  // The long side gets the cell's length; a very flat figure is kept readable.
  f.scale = cellLongSide / std::max(w, h);
  f.plotW = std::max(w * f.scale, cellLongSide / 10);
  f.plotH = std::max(h * f.scale, cellLongSide / 10);
  if (p.realAxes) {
    f.marginLeft = kAxisLeft;
    f.marginBottom = kAxisBelow;
  }
  if (p.surface) {
    surfaceMarks(f, *p.surface, measure);
    for (const PlacedText& t : f.marks.texts) {
      f.marginLeft = std::max(f.marginLeft, -t.left());
      f.marginRight = std::max(f.marginRight, t.right() - f.plotW);
      f.marginTop = std::max(f.marginTop, -t.top());
      f.marginBottom = std::max(f.marginBottom, t.bottom() - f.plotH);
    }
  }
  if (p.contours && ownKey) {
    f.marginRight += levelKeyWidth(p.contours->scale, kFontFamily);
    // A flat figure's key reaches below it.
    f.marginBottom = std::max(f.marginBottom, levelKeyLeastHeight() - f.plotH);
  }
  if (!p.title.empty()) f.marginTop += kFigureTitleSize * 1.8;
  return f;
}

// Where a contour map's lines and labels go, clear of the figure's other ink.
LevelMap layOutContours(const Placed& f) {
  const PagePlacement placement{f.left, f.top, f.plotLeft, f.plotTop, f.scale};
  std::vector<PageSegment> ink;
  f.figure->paths.forEach([&](int, const PicturePoint* points, size_t count) {
    for (size_t k = 1; k < count; ++k)
      ink.push_back({placement.page({points[k - 1].x, points[k - 1].y}), placement.page({points[k].x, points[k].y})});
  });
  for (const auto& line : f.marks.lines) {
    const Vec a = Vec{f.plotLeft, f.plotTop} + line[0], b = Vec{f.plotLeft, f.plotTop} + line[1];
    ink.push_back({{a.x, a.y}, {b.x, b.y}});
  }
  const PageArea area{f.plotLeft, f.plotTop, f.plotLeft + f.plotW, f.plotTop + f.plotH};
  return layOutLevels(*f.figure->contours, placement, area, ink, kFontFamily);
}

// A page of figures in cells: each column as wide as its widest figure, each
// row as tall as its tallest, the figures centred across them and at their top.
struct PageLayout {
  std::vector<Placed> figures;
  double width = 0, height = 0;
  double captionY = 0;               // the first line's baseline
  std::vector<std::string> caption;  // UTF-8, a line each
  // The page's one key of the levels, if it has one, and where it stands.
  const LevelScale* key = nullptr;
  double keyLeft = 0, keyTop = 0, keyHeight = 0;
};

constexpr double kCaptionLine = kCaptionSize * 1.4;

PageLayout layoutPage(const std::vector<const FigurePicture*>& figures, int columns, double cellLongSide,
                      const std::string& caption, const std::optional<LevelScale>& key = std::nullopt) {
  const Measure measure;
  PageLayout page;
  bool keyed = false;  // a figure whose levels the page's key names
  for (const FigurePicture* f : figures) keyed = keyed || (key && f->contours);
  if (keyed) page.key = &*key;
  for (size_t from = 0; from <= caption.size();) {
    const size_t end = std::min(caption.find('\n', from), caption.size());
    page.caption.push_back(platform::cp932ToUtf8(caption.substr(from, end - from)));
    from = end + 1;
  }
  columns = std::max(1, std::min(columns, int(figures.size())));
  const int rows = (int(figures.size()) + columns - 1) / columns;
  std::vector<double> columnWidth(size_t(columns), 0), rowHeight(size_t(std::max(rows, 1)), 0);
  for (size_t k = 0; k < figures.size(); ++k) {
    page.figures.push_back(place(*figures[k], cellLongSide, measure, !page.key));
    const Placed& f = page.figures.back();
    columnWidth[k % size_t(columns)] = std::max(columnWidth[k % size_t(columns)], f.width());
    rowHeight[k / size_t(columns)] = std::max(rowHeight[k / size_t(columns)], f.height());
  }
  double gridWidth = 0, gridHeight = 0;
  for (double w : columnWidth) gridWidth += w;
  for (double h : rowHeight) gridHeight += h;
  gridWidth += kGap * (columns - 1);
  gridHeight += kGap * (rows - 1);
  double captionWidth = 0;
  for (const std::string& line : page.caption) captionWidth = std::max(captionWidth, measure(line, kCaptionSize).width);
  const double keyWidth = page.key ? levelKeyWidth(*page.key, kFontFamily) : 0;
  page.width = std::max(gridWidth + keyWidth, captionWidth) + 2 * kMargin;
  const double gridLeft = (page.width - gridWidth - keyWidth) / 2;
  double y = kMargin;
  for (int row = 0; row < rows; ++row) {
    double x = gridLeft;
    for (int column = 0; column < columns; ++column) {
      const size_t k = size_t(row * columns + column);
      if (k < page.figures.size()) {
        Placed& f = page.figures[k];
        f.plotLeft = x + (columnWidth[size_t(column)] - f.width()) / 2 + f.marginLeft;
        // Titles in a row stand on one line.
        f.plotTop = y + f.marginTop;
      }
      x += columnWidth[size_t(column)] + kGap;
    }
    y += rowHeight[size_t(row)] + kGap;
  }
  if (page.key) {
    // Beside the rows of the contour maps, from the top of the first to the
    // foot of the last.
    double top = INFINITY, bottom = -INFINITY;
    for (const Placed& f : page.figures)
      if (f.figure->contours) {
        top = std::min(top, f.plotTop);
        bottom = std::max(bottom, f.plotTop + f.plotH);
      }
    page.keyLeft = gridLeft + gridWidth;
    page.keyTop = top;
    page.keyHeight = std::max(bottom - top, levelKeyLeastHeight());
    // Beside flat figures it reaches below them: the caption goes below it.
    gridHeight = std::max(gridHeight, page.keyTop + page.keyHeight - kMargin);
  }
  page.captionY = kMargin + gridHeight + kMargin + kCaptionSize;
  page.height = page.captionY + kCaptionLine * double(page.caption.size() - 1) + kMargin;
  for (Placed& f : page.figures)
    if (f.figure->contours) f.levels = layOutContours(f);
  return page;
}

// The polylines of each colour; a band strokes only what reaches it.
void drawPaths(cairo_t* cr, const Placed& f, const StrokeSet& lines, const Band& band) {
  cairo_save(cr);
  cairo_rectangle(cr, f.plotLeft, f.plotTop, f.plotW, f.plotH);
  cairo_clip(cr);
  cairo_set_line_width(cr, kLineWidth);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // The round ends and joins of lines this thin flattened to half a pixel
  // (in device units) look the same as to Cairo's tenth, and cost less.
  cairo_set_tolerance(cr, 0.5);
  for (int colour = 1; colour < 16; ++colour) {
    setInk(cr, colour);
    lines.stroke(cr, colour, band, 2 * kLineWidth);
  }
  cairo_restore(cr);
}

// What a format strokes of each figure of a page: its lines by colour and
// its contour map's by level, in page coordinates, thinned to the format's
// tolerances (points of the page). The layout stays as it is, so formats can
// be drawn from it side by side.
struct PageStrokes {
  std::deque<StrokeSet> store;
  std::vector<const StrokeSet*> lines, levels;  // by figure; levels null without a contour map
};

PageStrokes strokesFor(const PageLayout& page, double tolerance, double levelTolerance) {
  PageStrokes strokes;
  std::vector<PicturePoint> points;
  for (const Placed& f : page.figures) {
    StrokeSet& lines = strokes.store.emplace_back(16);
    f.figure->paths.forEach([&](int colour, const PicturePoint* figure, size_t count) {
      points.resize(count);
      for (size_t k = 0; k < count; ++k) {
        const Vec p = f.page(figure[k].x, figure[k].y);
        points[k] = {float(p.x), float(p.y)};
      }
      lines.add(colour, points.data(), count, tolerance);
    });
    strokes.lines.push_back(&lines);
    strokes.levels.push_back(
        f.levels ? &strokes.store.emplace_back(levelStrokes(*f.levels, f.figure->contours->scale, levelTolerance))
                 : nullptr);
  }
  return strokes;
}

// The top view's frame with ticks and round numbers in real units, and the
// axis titles.
void drawRealAxes(cairo_t* cr, const Placed& f) {
  const FigurePicture& p = *f.figure;
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, 0.8);
  cairo_rectangle(cr, f.plotLeft, f.plotTop, f.plotW, f.plotH);
  cairo_stroke(cr);
  selectFont(cr, kTickSize);
  const double bottom = f.plotTop + f.plotH;
  if (p.x.factor != 0) {
    for (double r : roundTicks(p.x.real(f.left), p.x.real(f.right))) {
      const double x = f.page(p.x.figure(r), 0).x;
      cairo_move_to(cr, x, bottom);
      cairo_line_to(cr, x, bottom + kTickLength);
      cairo_stroke(cr);
      showText(cr, tickText(r), x, bottom + kTickLength + kTickSize + 2, 0.5);
    }
  }
  if (p.y.factor != 0) {
    for (double r : roundTicks(p.y.real(f.bottom), p.y.real(f.top))) {
      const double y = f.page(0, p.y.figure(r)).y;
      cairo_move_to(cr, f.plotLeft, y);
      cairo_line_to(cr, f.plotLeft - kTickLength, y);
      cairo_stroke(cr);
      showText(cr, tickText(r), f.plotLeft - kTickLength - 3, y + kTickSize * 0.35, 1);
    }
  }
  selectFont(cr, kTitleSize);
  showText(cr, platform::cp932ToUtf8(p.x.title), f.plotLeft + f.plotW / 2,
           bottom + kTickLength + kTickSize + kTitleSize + 12, 0.5);
  cairo_save(cr);
  cairo_translate(cr, f.plotLeft - kAxisLeft + kTitleSize, f.plotTop + f.plotH / 2);
  cairo_rotate(cr, -M_PI / 2);
  showText(cr, platform::cp932ToUtf8(p.y.title), 0, 0, 0.5);
  cairo_restore(cr);
}

// The contour lines labelled, clear of the figure's other ink, and their key.
void drawContours(cairo_t* cr, const PageLayout& page, const Placed& f, const StrokeSet& lines, const Band& band) {
  const PictureContours& c = *f.figure->contours;
  cairo_save(cr);
  cairo_rectangle(cr, f.plotLeft, f.plotTop, f.plotW, f.plotH);
  cairo_clip(cr);
  drawLevelMap(cr, *f.levels, lines, c.scale, kFontFamily, band);
  cairo_restore(cr);
  if (page.key) return;
  drawLevelKey(cr, c.scale, kFontFamily, f.plotLeft + f.plotW + f.marginRight - levelKeyWidth(c.scale, kFontFamily),
               f.plotTop, std::max(f.plotH, levelKeyLeastHeight()));
}

void drawMarks(cairo_t* cr, const Placed& f) {
  const Vec origin{f.plotLeft, f.plotTop};
  cairo_set_source_rgb(cr, 0.25, 0.25, 0.25);
  cairo_set_line_width(cr, 0.7);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  for (const auto& line : f.marks.lines) {
    const Vec a = origin + line[0], b = origin + line[1];
    cairo_move_to(cr, a.x, a.y);
    cairo_line_to(cr, b.x, b.y);
  }
  cairo_stroke(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  for (const PlacedText& t : f.marks.texts) {
    selectFont(cr, t.size);
    showText(cr, t.utf8, origin.x + t.centre.x, origin.y + t.centre.y + (t.extent.ascent - t.extent.descent) / 2, 0.5);
  }
}

void draw(cairo_t* cr, const PageLayout& page, const PageStrokes& strokes, const Band& band = {}) {
  // The texts at the widths the layout measured.
  useUnhintedMetrics(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  for (size_t k = 0; k < page.figures.size(); ++k) {
    const Placed& f = page.figures[k];
    // Axes first: the figure's lines go over them.
    drawMarks(cr, f);
    drawPaths(cr, f, *strokes.lines[k], band);
    if (f.figure->contours && strokes.levels[k]) drawContours(cr, page, f, *strokes.levels[k], band);
    if (f.figure->realAxes) drawRealAxes(cr, f);
    if (!f.figure->title.empty()) {
      cairo_set_source_rgb(cr, 0, 0, 0);
      selectFont(cr, kFigureTitleSize);
      showText(cr, platform::cp932ToUtf8(f.figure->title), f.plotLeft + f.plotW / 2,
               f.plotTop - f.marginTop + kFigureTitleSize, 0.5);
    }
  }
  if (page.key) drawLevelKey(cr, *page.key, kFontFamily, page.keyLeft, page.keyTop, page.keyHeight);
  cairo_set_source_rgb(cr, 0, 0, 0);
  selectFont(cr, kCaptionSize);
  for (size_t k = 0; k < page.caption.size(); ++k)
    showText(cr, page.caption[k], kMargin, page.captionY + kCaptionLine * double(k), 0);
}

// Draws on the surface; false when Cairo failed.
bool drawOn(cairo_surface_t* surface, const PageLayout& page, const PageStrokes& strokes, double scale) {
  Context cr(cairo_create(surface));
  cairo_scale(cr.get(), scale, scale);
  draw(cr.get(), page, strokes);
  return cairo_status(cr.get()) == CAIRO_STATUS_SUCCESS;
}

// The PDF's dates: the day the clock gives, so that a run gives the same bytes.
void setPdfDates(cairo_surface_t* surface, const std::string& date) {
  if (date.empty()) return;
  const std::string stamp = date + "T00:00:00Z";
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, stamp.c_str());
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_MOD_DATE, stamp.c_str());
}

// A PNG is drawn in bands of rows, each on a thread: a band draws only what
// reaches it. The bands are the same on every machine, so are the bytes;
// they are many, so that the first are encoded while the last are drawn.
constexpr int kPngBands = 64;

// draw(k) for k from 0 to count - 1 on threads of its own, take(k) on the
// calling thread in order as each is drawn, until take returns false. Apart
// from the run's workers, so that a picture can be drawn beside the run;
// with no thread to be had, all on the calling thread.
bool drawInOrder(int count, const std::function<void(int)>& draw, const std::function<bool(int)>& take) {
  std::mutex mutex;
  std::condition_variable done;
  std::vector<char> drawn(size_t(count), 0);
  int next = 0;
  bool stop = false;
  auto work = [&] {
    std::unique_lock lock(mutex);
    while (!stop && next < count) {
      const int k = next++;
      lock.unlock();
      draw(k);
      lock.lock();
      drawn[size_t(k)] = 1;
      done.notify_all();
    }
  };
  std::vector<std::thread> crew;
  const int threads = std::min(count, workerCount(0));
  for (int t = 0; t < threads; ++t) {
    try {
      crew.emplace_back(work);
    } catch (const std::system_error&) {
      break;
    }
  }
  bool more = true;
  if (crew.empty()) {
    for (int k = 0; k < count && more; ++k) {
      draw(k);
      more = take(k);
    }
    return more;
  }
  for (int k = 0; k < count && more; ++k) {
    {
      std::unique_lock lock(mutex);
      done.wait(lock, [&] { return drawn[size_t(k)] != 0; });
    }
    more = take(k);
  }
  {
    std::lock_guard lock(mutex);
    stop = true;
  }
  for (std::thread& t : crew) t.join();
  return more;
}
// zlib's level 3: a page's PNG a hundredth larger than at its default, made
// in two thirds of the time.
constexpr int kPngCompression = 3;

bool writePng(platform::FileWriter& writer, const PageLayout& page, const PictureOptions& options) {
  const double longSide = std::max(page.width, page.height);
  const double scale = options.pngLongSide > 0 ? options.pngLongSide / longSide : options.dpi / 72.0;
  const PageStrokes strokes = strokesFor(page, kPngTolerancePixels / scale, kPngLevelTolerancePixels / scale);
  // Rounding must not add a pixel to the long side.
  auto pixels = [&](double points) { return std::max(1, int(std::ceil(points * scale - 1e-6))); };
  const int width = pixels(page.width), height = pixels(page.height);
  const int bandRows = (height + kPngBands - 1) / kPngBands;
  std::vector<Surface> bands;
  for (int top = 0; top < height; top += bandRows)
    bands.emplace_back(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, std::min(bandRows, height - top)));
  // Each band is encoded as soon as it and those above it are drawn, while
  // the workers draw the ones below.
  platform::PngRows png(writer, width, height, options.dpi, kPngCompression);
  std::vector<unsigned char> rgb(size_t(width) * 3);
  bool written = true;
  drawInOrder(
      int(bands.size()),
      [&](int k) {
        try {
          Context cr(cairo_create(bands[size_t(k)].get()));
          const double top = double(k) * bandRows;
          cairo_translate(cr.get(), 0, -top);
          cairo_scale(cr.get(), scale, scale);
          const int rows = cairo_image_surface_get_height(bands[size_t(k)].get());
          draw(cr.get(), page, strokes, Band{top / scale, (top + rows) / scale});
          if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) bands[size_t(k)].reset();
        } catch (const std::bad_alloc&) {
          bands[size_t(k)].reset();
        }
      },
      [&](int k) {
        cairo_surface_t* band = bands[size_t(k)].get();
        written = written && band;
        if (!written) return false;
        cairo_surface_flush(band);
        const unsigned char* data = cairo_image_surface_get_data(band);
        const int stride = cairo_image_surface_get_stride(band);
        for (int y = 0; y < cairo_image_surface_get_height(band) && written; ++y) {
          const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
          for (int x = 0; x < width; ++x) {
            rgb[3 * size_t(x)] = uint8_t(row[x] >> 16);
            rgb[3 * size_t(x) + 1] = uint8_t(row[x] >> 8);
            rgb[3 * size_t(x) + 2] = uint8_t(row[x]);
          }
          written = png.add(rgb.data());
        }
        // Drawn and encoded, a band is no longer needed.
        bands[size_t(k)].reset();
        return written;
      });
  return written && png.finish();
}

bool writeTo(platform::FileWriter& writer, const PageLayout& page, PictureFormat format,
             const PictureOptions& options) {
  if (format == PictureFormat::Png) return writePng(writer, page, options);
  const PageStrokes strokes = strokesFor(page, kVectorTolerancePoints, kVectorTolerancePoints);
  if (format == PictureFormat::Svg) {
    // Cairo draws the lines; the texts are added as text.
    std::string svg;
    Surface surface(cairo_svg_surface_create_for_stream(appendToString, &svg, page.width, page.height));
    SvgTextLayer texts;
    {
      Context cr(cairo_create(surface.get()));
      texts.attach(cr.get());
      draw(cr.get(), page, strokes);
      if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return false;
    }
    cairo_surface_finish(surface.get());
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return false;
    const std::string text = svgWithText(svg, texts.texts());
    return writer.append(text.data(), text.size());
  }
  Surface surface(cairo_pdf_surface_create_for_stream(writeToFile, &writer, page.width, page.height));
  setPdfDates(surface.get(), options.date);
  if (!drawOn(surface.get(), page, strokes, 1)) return false;
  cairo_surface_finish(surface.get());
  return cairo_surface_status(surface.get()) == CAIRO_STATUS_SUCCESS;
}

PageLayout layoutOf(const PicturePage& page) {
  std::vector<const FigurePicture*> figures;
  for (const FigurePicture& f : page.figures) figures.push_back(&f);
  return layoutPage(figures, page.columns, page.cellLongSide, page.caption, page.levelKey);
}

}  // namespace

void PicturePaths::startRun(PicturePoint a, PicturePoint b, int colour) {
  if (blocks_.empty() || blocks_.back().size() + 2 > kBlockPoints) {
    blocks_.emplace_back();
    blocks_.back().reserve(kBlockPoints);
  }
  blocks_.back().push_back(a);
  blocks_.back().push_back(b);
  pointCount_ += 2;
  runs_.push_back({2, uint32_t(colour)});
}

void PicturePaths::setTolerance(double tolerance) {
  // The same again leaves the polyline being thinned as it is.
  if (std::max(0.0, tolerance) == tolerance_) return;
  tolerance_ = std::max(0.0, tolerance);
  thinning_ = PolylineThinning(tolerance_);
}

void PicturePaths::add(double x1, double y1, double x2, double y2, int colour) {
  colour &= 15;
  if (colour == 0) return;
  const PicturePoint a{float(x1), float(y1)}, b{float(x2), float(y2)};
  if (!runs_.empty() && runs_.back().colour == uint32_t(colour) && blocks_.back().back().x == a.x &&
      blocks_.back().back().y == a.y) {
    // The last point stands until a later one shows that the line turns there.
    if (tolerance_ > 0 && !thinning_.next(b.x, b.y)) {
      blocks_.back().back() = b;
      return;
    }
    if (blocks_.back().size() < kBlockPoints) {
      blocks_.back().push_back(b);
      ++pointCount_;
      ++runs_.back().count;
      return;
    }
  }
  startRun(a, b, colour);
  if (tolerance_ > 0) {
    thinning_.start(a.x, a.y);
    thinning_.next(b.x, b.y);
  }
}

int figurePixels(const std::vector<PictureFormat>& formats, const PictureOptions& options) {
  constexpr double kFigurePoints = 480, kPointsPerInch = 72, kZoomedDpi = 4.0 * kDefaultDpi;
  int pixels = 0;
  for (PictureFormat format : formats) {
    const double dpi = format == PictureFormat::Png ? double(options.dpi) : kZoomedDpi;
    int own = int(kFigurePoints / kPointsPerInch * dpi);
    if (format == PictureFormat::Png && options.pngLongSide > 0) own = options.pngLongSide;
    pixels = std::max(pixels, own);
  }
  return pixels;
}

std::string_view pictureExtension(PictureFormat format) {
  switch (format) {
    case PictureFormat::Svg:
      return "svg";
    case PictureFormat::Pdf:
      return "pdf";
    case PictureFormat::Png:
      break;
  }
  return "png";
}

std::optional<PictureFormat> pictureFormatOf(std::string_view fileName) {
  const size_t dot = fileName.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  std::string extension(fileName.substr(dot + 1));
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  for (PictureFormat format : {PictureFormat::Svg, PictureFormat::Pdf, PictureFormat::Png})
    if (extension == pictureExtension(format)) return format;
  return std::nullopt;
}

void frameToInk(FigurePicture& p) {
  double left = INFINITY, right = -INFINITY, bottom = INFINITY, top = -INFINITY;
  auto ink = [&](double x, double y) {
    left = std::min(left, x);
    right = std::max(right, x);
    bottom = std::min(bottom, y);
    top = std::max(top, y);
  };
  p.paths.forEach([&](int, const PicturePoint* points, size_t count) {
    for (size_t k = 0; k < count; ++k) ink(points[k].x, points[k].y);
  });
  if (p.contours && p.contours->lines.hasInk()) {
    const LevelLineJoiner& lines = p.contours->lines;
    ink(lines.left(), lines.bottom());
    ink(lines.right(), lines.top());
  }
  // What the screen's window cuts off is not shown either.
  left = std::max(left, p.left);
  right = std::min(right, p.right);
  bottom = std::max(bottom, p.bottom);
  top = std::min(top, p.top);
  const double longSide = std::max(right - left, top - bottom);
  if (!(left <= right && bottom <= top && longSide > 0)) return;
  const double margin = longSide / 50;
  p.left = std::max(left - margin, p.left);
  p.right = std::min(right + margin, p.right);
  p.bottom = std::max(bottom - margin, p.bottom);
  p.top = std::min(top + margin, p.top);
}

void writePicturePage(const PicturePage& page, PictureFormat format, std::string_view fileName,
                      const PictureOptions& options) {
  PageLayout layout = layoutOf(page);
  writeCairoFile(fileName, [&](platform::FileWriter& writer) { return writeTo(writer, layout, format, options); });
}

void writePicturePages(const PicturePage& page, std::span<const PictureFormat> formats,
                       const std::function<std::string(PictureFormat)>& name, const PictureOptions& options,
                       const std::function<void(const std::string&)>& made) {
  DrawnPictures(page, formats, name, options).commit(made);
}

namespace {

// The threads the pictures are drawn on beside the run: a figure's formats
// side by side, and a few figures at once.
constexpr int kDrawingThreads = 12;

platform::BackgroundQueue& drawingThreads() {
  static platform::BackgroundQueue threads(kDrawingThreads, 4 * kDrawingThreads);
  return threads;
}

}  // namespace

struct DrawnPictures::State {
  PicturePage page;
  PictureOptions options;
  std::once_flag laidOut;
  std::optional<PageLayout> layout;
  std::exception_ptr layoutFailure;
  struct Picture {
    PictureFormat format;
    std::string name;
    platform::FileWriter writer;  // started in the caller's thread
    bool started = false;
    bool done = false;
    std::optional<platform::FinishedFile> finished;
    std::exception_ptr failure;
  };
  std::deque<Picture> pictures;
  size_t left = 0;  // pictures not yet drawn
  mutable std::mutex mutex;
  mutable std::condition_variable drawn;

  ~State() {
    for (Picture& p : pictures)
      if (p.finished) platform::dropFinished(*p.finished);
  }

  void draw(size_t k) {
    Picture& p = pictures[k];
    // A file that could not be started waits for no layout.
    if (p.started)
      std::call_once(laidOut, [&] {
        try {
          layout = layoutOf(page);
        } catch (...) {
          layoutFailure = std::current_exception();
        }
      });
    std::optional<platform::FinishedFile> finished;
    std::exception_ptr failure = p.started ? layoutFailure : nullptr;
    if (!failure && p.started) {
      try {
        if (writeTo(p.writer, *layout, p.format, options)) finished = p.writer.finish();
      } catch (...) {
        failure = std::current_exception();
      }
    }
    if (!finished) p.writer.discard();
    std::lock_guard lock(mutex);
    p.finished = std::move(finished);
    p.failure = failure;
    p.done = true;
    if (--left == 0) {
      // Drawn: what the drawing needed goes, the finished files stay.
      layout.reset();
      page = PicturePage{};
    }
    drawn.notify_all();
  }

  // Waits for the picture; its file finished, nothing when it could not be written.
  std::optional<platform::FinishedFile> take(size_t k) {
    std::unique_lock lock(mutex);
    drawn.wait(lock, [&] { return pictures[k].done; });
    if (pictures[k].failure) std::rethrow_exception(pictures[k].failure);
    std::optional<platform::FinishedFile> file = std::move(pictures[k].finished);
    pictures[k].finished.reset();
    return file;
  }
};

DrawnPictures::DrawnPictures(PicturePage page, std::span<const PictureFormat> formats,
                             const std::function<std::string(PictureFormat)>& name, const PictureOptions& options)
    : state_(std::make_shared<State>()) {
  State& s = *state_;
  s.page = std::move(page);
  s.options = options;
  for (PictureFormat format : formats) {
    State::Picture& p = s.pictures.emplace_back();
    p.format = format;
    p.name = name(format);
    p.started = p.writer.create(p.name);
  }
  s.left = s.pictures.size();
  for (size_t k = 0; k < s.pictures.size(); ++k) {
    std::shared_ptr<State> held = state_;
    if (!drawingThreads().hand([held, k] { held->draw(k); })) s.draw(k);
  }
}

DrawnPictures::~DrawnPictures() {
  if (state_) wait();
}

size_t DrawnPictures::count() const { return state_ ? state_->pictures.size() : 0; }

const std::string& DrawnPictures::name(size_t k) const { return state_->pictures[k].name; }

std::function<std::optional<platform::FinishedFile>()> DrawnPictures::finished(size_t k) const {
  return [held = state_, k] { return held->take(k); };
}

void DrawnPictures::wait() const {
  std::unique_lock lock(state_->mutex);
  state_->drawn.wait(lock, [&] { return state_->left == 0; });
}

bool DrawnPictures::drawnWithin(std::chrono::milliseconds time) const {
  std::unique_lock lock(state_->mutex);
  return state_->drawn.wait_for(lock, time, [&] { return state_->left == 0; });
}

void DrawnPictures::commit(const std::function<void(const std::string&)>& made) {
  if (!state_) return;
  for (size_t k = 0; k < state_->pictures.size(); ++k) {
    std::optional<platform::FinishedFile> file = state_->take(k);
    if (!file || !platform::commitFinished(*file)) throw failure(Failure::CannotWrite, {state_->pictures[k].name});
    if (made) made(state_->pictures[k].name);
  }
}

void writePicturePageToHost(const PicturePage& page, PictureFormat format, const std::string& path,
                            const PictureOptions& options) {
  PageLayout layout = layoutOf(page);
  writeCairoHostFile(path, [&](platform::FileWriter& writer) { return writeTo(writer, layout, format, options); });
}

void writeFigurePicture(const FigurePicture& picture, PictureFormat format, std::string_view fileName,
                        const PictureOptions& options) {
  PageLayout layout = layoutPage({&picture}, 1, 480, picture.caption);
  writeCairoFile(fileName, [&](platform::FileWriter& writer) { return writeTo(writer, layout, format, options); });
}

std::vector<double> roundTicks(double from, double to) {
  if (from > to) std::swap(from, to);
  const double span = to - from;
  if (!(span > 0) || !std::isfinite(span)) return {from};
  const double raw = span / 6, magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  const double unit = raw / magnitude;
  const double step = (unit < 1.5 ? 1 : unit < 3 ? 2 : unit < 7 ? 5 : 10) * magnitude;
  std::vector<double> ticks;
  // A tick on an edge stays, though rounding puts it a hair outside.
  const double slack = step * 1e-9;
  const double first = std::ceil((from - slack) / step);
  // Beyond this the tick numbers no longer tell one tick from the next.
  if (!(std::fabs(first) < 1e15)) return {from};
  for (double k = first; k * step <= to + slack; ++k) ticks.push_back(k * step);
  return ticks;
}

}  // namespace kolven
