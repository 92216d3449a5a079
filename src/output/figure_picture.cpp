#include "output/figure_picture.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "core/number_format.h"
#include "platform/cp932.h"
#include "output/cairo_file.h"
#include "output/svg_text.h"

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
constexpr double kPlotLongSide = 480;  // points
constexpr double kMargin = 24;
constexpr double kCaptionSize = 10, kTickSize = 9, kTitleSize = 11;
constexpr double kAxisLeft = 64, kAxisBelow = 44;  // room for the tick numbers and titles

// Where the figure lands on the page, in points.
struct Layout {
  double width, height;                  // the page
  double plotLeft, plotTop, plotW, plotH;  // the figure's part
  double scale;                          // points per figure unit

  double pageX(double x, const FigurePicture& p) const { return plotLeft + (x - p.left) * scale; }
  double pageY(double y, const FigurePicture& p) const { return plotTop + (p.top - y) * scale; }
};

void setInk(cairo_t* cr, int colour) {
  const Ink& ink = kPaperInk[size_t(colour & 15)];
  cairo_set_source_rgb(cr, ink.r, ink.g, ink.b);
}

void selectFont(cairo_t* cr, double size) {
  cairo_select_font_face(cr, kFontFamily, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
}

// Text at (x, y): anchor 0 left, 0.5 centre, 1 right of the text's width.
void showText(cairo_t* cr, const std::string& utf8, double x, double y, double anchor) {
  cairo_text_extents_t extents;
  cairo_text_extents(cr, utf8.c_str(), &extents);
  setText(cr, utf8, x - anchor * extents.x_advance, y);
}

// The width of a text as the pictures set it, measured on a scratch surface.
double textWidth(const std::string& utf8, double size) {
  Surface scratch(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1));
  Context cr(cairo_create(scratch.get()));
  selectFont(cr.get(), size);
  cairo_text_extents_t extents;
  cairo_text_extents(cr.get(), utf8.c_str(), &extents);
  return extents.x_advance;
}

Layout layoutFor(const FigurePicture& p) {
  const double w = std::max(p.right - p.left, 1e-30), h = std::max(p.top - p.bottom, 1e-30);
  Layout l{};
  // The long side of the figure gets the full length; a very flat one is kept readable.
  l.scale = kPlotLongSide / std::max(w, h);
  l.plotW = std::max(w * l.scale, kPlotLongSide / 10);
  l.plotH = std::max(h * l.scale, kPlotLongSide / 10);
  const double axisLeft = p.realAxes ? kAxisLeft : 0, axisBelow = p.realAxes ? kAxisBelow : 0;
  l.plotLeft = kMargin + axisLeft;
  l.plotTop = kMargin;
  // Wide enough for the caption under a narrow figure, which then stands in the middle.
  const double captionWidth = textWidth(platform::cp932ToUtf8(p.caption), kCaptionSize);
  l.plotLeft += std::max(0.0, (kMargin + captionWidth - (l.plotLeft + l.plotW)) / 2);
  const double key = p.contours ? levelKeyWidth(p.contours->scale, kFontFamily) : 0;
  l.width = std::max(l.plotLeft + l.plotW + key, kMargin + captionWidth) + kMargin;
  l.height = l.plotTop + l.plotH + axisBelow + kMargin + kCaptionSize * 1.5;
  return l;
}

std::string tickText(double value) { return bareForm(float(value)); }

void drawSegments(cairo_t* cr, const FigurePicture& p, const Layout& l) {
  cairo_save(cr);
  cairo_rectangle(cr, l.plotLeft, l.plotTop, l.plotW, l.plotH);
  cairo_clip(cr);
  cairo_set_line_width(cr, 0.6);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // Paths of one colour keep the files small; stroked in parts, so that the
  // rasteriser's memory stays bounded on large figures.
  constexpr int kSegmentsPerStroke = 4096;
  for (int colour = 1; colour < 16; ++colour) {
    setInk(cr, colour);
    int inPath = 0;
    for (const PictureSegment& s : p.segments) {
      if ((s.colour & 15) != colour) continue;
      cairo_move_to(cr, l.pageX(s.x1, p), l.pageY(s.y1, p));
      cairo_line_to(cr, l.pageX(s.x2, p), l.pageY(s.y2, p));
      if (++inPath == kSegmentsPerStroke) {
        cairo_stroke(cr);
        inPath = 0;
      }
    }
    if (inPath > 0) cairo_stroke(cr);
  }
  cairo_restore(cr);
}

// The frame with ticks and round numbers in real units, and the axis titles.
void drawRealAxes(cairo_t* cr, const FigurePicture& p, const Layout& l) {
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, 0.8);
  cairo_rectangle(cr, l.plotLeft, l.plotTop, l.plotW, l.plotH);
  cairo_stroke(cr);
  const double tick = 5;
  selectFont(cr, kTickSize);
  const double bottom = l.plotTop + l.plotH;
  if (p.x.factor != 0) {
    for (double r : roundTicks(p.x.real(p.left), p.x.real(p.right))) {
      const double x = l.pageX(p.x.figure(r), p);
      cairo_move_to(cr, x, bottom);
      cairo_line_to(cr, x, bottom + tick);
      cairo_stroke(cr);
      showText(cr, tickText(r), x, bottom + tick + kTickSize + 2, 0.5);
    }
  }
  if (p.y.factor != 0) {
    for (double r : roundTicks(p.y.real(p.bottom), p.y.real(p.top))) {
      const double y = l.pageY(p.y.figure(r), p);
      cairo_move_to(cr, l.plotLeft, y);
      cairo_line_to(cr, l.plotLeft - tick, y);
      cairo_stroke(cr);
      showText(cr, tickText(r), l.plotLeft - tick - 3, y + kTickSize * 0.35, 1);
    }
  }
  selectFont(cr, kTitleSize);
  showText(cr, platform::cp932ToUtf8(p.x.title), l.plotLeft + l.plotW / 2, bottom + tick + kTickSize + kTitleSize + 12,
           0.5);
  cairo_save(cr);
  cairo_translate(cr, l.plotLeft - kAxisLeft + kTitleSize, l.plotTop + l.plotH / 2);
  cairo_rotate(cr, -M_PI / 2);
  showText(cr, platform::cp932ToUtf8(p.y.title), 0, 0, 0.5);
  cairo_restore(cr);
}

// The contour lines labelled, clear of the figure's other ink, and their key.
void drawContours(cairo_t* cr, const FigurePicture& p, const Layout& l) {
  const PictureContours& c = *p.contours;
  const PagePlacement placement{p.left, p.top, l.plotLeft, l.plotTop, l.scale};
  std::vector<PageSegment> ink;
  for (const PictureSegment& s : p.segments)
    if ((s.colour & 15) != 0) ink.push_back({placement.page({s.x1, s.y1}), placement.page({s.x2, s.y2})});
  const PageArea area{l.plotLeft, l.plotTop, l.plotLeft + l.plotW, l.plotTop + l.plotH};
  const LevelMap map = layOutLevels(c, placement, area, ink, kFontFamily);
  cairo_save(cr);
  cairo_rectangle(cr, l.plotLeft, l.plotTop, l.plotW, l.plotH);
  cairo_clip(cr);
  drawLevelMap(cr, map, c.scale, kFontFamily);
  cairo_restore(cr);
  drawLevelKey(cr, c.scale, kFontFamily, l.plotLeft + l.plotW, l.plotTop, l.plotH);
}

void draw(cairo_t* cr, const FigurePicture& p, const Layout& l) {
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  drawSegments(cr, p, l);
  if (p.contours) drawContours(cr, p, l);
  if (p.realAxes) drawRealAxes(cr, p, l);
  cairo_set_source_rgb(cr, 0, 0, 0);
  selectFont(cr, kCaptionSize);
  showText(cr, platform::cp932ToUtf8(p.caption), kMargin, l.height - kMargin, 0);
}


// Draws on the surface; false when Cairo failed.
bool drawOn(cairo_surface_t* surface, const FigurePicture& p, const Layout& l, double scale) {
  Context cr(cairo_create(surface));
  cairo_scale(cr.get(), scale, scale);
  draw(cr.get(), p, l);
  return cairo_status(cr.get()) == CAIRO_STATUS_SUCCESS;
}

bool writeTo(platform::FileWriter& writer, const FigurePicture& p, PictureFormat format, double pngLongSide) {
  const Layout l = layoutFor(p);
  if (format == PictureFormat::Png) {
    const double scale = pngLongSide / std::max(l.width, l.height);
    // Rounding must not add a pixel to the long side.
    auto pixels = [&](double points) { return std::max(1, int(std::ceil(points * scale - 1e-6))); };
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, pixels(l.width), pixels(l.height)));
    if (!drawOn(surface.get(), p, l, scale)) return false;
    return cairo_surface_write_to_png_stream(surface.get(), writeToFile, &writer) == CAIRO_STATUS_SUCCESS;
  }
  if (format == PictureFormat::Svg) {
    // Cairo draws the lines; the texts are added as text.
    std::string svg;
    Surface surface(cairo_svg_surface_create_for_stream(appendToString, &svg, l.width, l.height));
    SvgTextLayer texts;
    {
      Context cr(cairo_create(surface.get()));
      texts.attach(cr.get());
      draw(cr.get(), p, l);
      if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return false;
    }
    cairo_surface_finish(surface.get());
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return false;
    const std::string page = svgWithText(svg, texts.texts());
    return writer.append(page.data(), page.size());
  }
  Surface surface(cairo_pdf_surface_create_for_stream(writeToFile, &writer, l.width, l.height));
  if (!drawOn(surface.get(), p, l, 1)) return false;
  cairo_surface_finish(surface.get());
  return cairo_surface_status(surface.get()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace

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

void frameToInk(FigurePicture& p) {
  double left = INFINITY, right = -INFINITY, bottom = INFINITY, top = -INFINITY;
  auto ink = [&](double x1, double y1, double x2, double y2) {
    left = std::min({left, x1, x2});
    right = std::max({right, x1, x2});
    bottom = std::min({bottom, y1, y2});
    top = std::max({top, y1, y2});
  };
  for (const PictureSegment& s : p.segments)
    if ((s.colour & 15) != 0) ink(s.x1, s.y1, s.x2, s.y2);  // the page's own colour is no ink
  if (p.contours)
    for (const LevelSegment& s : p.contours->segments) ink(s.a.x, s.a.y, s.b.x, s.b.y);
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

void writeFigurePicture(const FigurePicture& picture, PictureFormat format, std::string_view fileName,
                        int pngLongSide) {
  writeCairoFile(fileName,
                 [&](platform::FileWriter& writer) { return writeTo(writer, picture, format, pngLongSide); });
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
  for (double k = std::ceil((from - slack) / step); k * step <= to + slack; ++k) ticks.push_back(k * step);
  return ticks;
}

}  // namespace kolven
