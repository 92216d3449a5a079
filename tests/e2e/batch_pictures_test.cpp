// The pictures of a batch run and of the menu: each format opens, the ink lies
// on the page, the top view's axes carry the titles, the half-size pair fills
// its page, the same run gives the same bytes, the overview page holds its six
// figures whole and the overview screen is the screen.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "e2e/golden_runs.h"
#include "support/crlf_lines.h"
#include "support/headless_program.h"
#include "support/scratch_directory.h"

namespace {

namespace fs = std::filesystem;
using kolven::testing::crlfLines;
using kolven::testing::readBytes;
using kolven::testing::writeBytes;

// A decoded PNG, ARGB32 or RGB24 pixels.
struct Image {
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface{nullptr, cairo_surface_destroy};
  int width = 0, height = 0;
  uint32_t at(int x, int y) const {
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    return reinterpret_cast<const uint32_t*>(data + size_t(y) * stride)[x] & 0xFFFFFF;
  }
  bool inked(int x, int y) const { return at(x, y) != 0xFFFFFF; }
  // Any ink in the rectangle, given as fractions of the size.
  bool inkIn(double left, double top, double right, double bottom) const {
    for (int y = int(top * height); y < int(bottom * height); ++y)
      for (int x = int(left * width); x < int(right * width); ++x)
        if (inked(x, y)) return true;
    return false;
  }
  bool rowInked(int y) const {
    for (int x = 0; x < width; ++x)
      if (inked(x, y)) return true;
    return false;
  }
};

// A rectangle of pixels, both edges included.
struct Box {
  int left, top, right, bottom;
  double width() const { return right - left + 1; }
  double height() const { return bottom - top + 1; }
};

// The extent of the ink above the caption, the lowest band of inked rows.
Box figureInk(const Image& image) {
  int y = image.height - 1;
  while (y >= 0 && !image.rowInked(y)) --y;
  while (y >= 0 && image.rowInked(y)) --y;
  Box ink{image.width, image.height, -1, -1};
  for (int row = 0; row <= y; ++row)
    for (int x = 0; x < image.width; ++x)
      if (image.inked(x, row)) ink = {std::min(ink.left, x), std::min(ink.top, row), std::max(ink.right, x), row};
  return ink;
}

// The figure's lines are in colour; frame, ticks and text in greys.
bool coloured(uint32_t rgb) {
  const int r = int(rgb >> 16 & 255), g = int(rgb >> 8 & 255), b = int(rgb & 255);
  return std::max({r, g, b}) - std::min({r, g, b}) > 40;
}

// The coloured ink left of column limit (none: all of it).
Box colouredInk(const Image& image, int limit = -1) {
  Box ink{image.width, image.height, -1, -1};
  const int width = limit < 0 ? image.width : limit;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < width; ++x)
      if (coloured(image.at(x, y)))
        ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x), std::max(ink.bottom, y)};
  return ink;
}

// The coloured ink of a contour map without its key, which stands right of
// the figure beyond a band of columns without colour wider than any inside it.
Box colouredInkWithoutKey(const Image& image) {
  const Box all = colouredInk(image);
  constexpr int kGap = 20;  // pixels
  int run = 0;
  for (int x = all.right; x >= all.left; --x) {
    bool any = false;
    for (int y = all.top; y <= all.bottom && !any; ++y) any = coloured(image.at(x, y));
    run = any ? 0 : run + 1;
    if (run == kGap) return colouredInk(image, x);
  }
  return all;
}

struct PageSize {
  double width = 0, height = 0;
};

PageSize mediaBox(const std::string& pdf) {
  const size_t at = pdf.find("/MediaBox [");
  if (at == std::string::npos) return {};
  double x0, y0, x1, y1;
  if (std::sscanf(pdf.c_str() + at + 11, "%lf %lf %lf %lf", &x0, &y0, &x1, &y1) != 4) return {};
  return {x1 - x0, y1 - y0};
}

// The horizontal density of a PNG's pHYs chunk in pixels per metre; -1 without one.
long pixelsPerMetre(const std::string& png) {
  const size_t at = png.find("pHYs");
  if (at == std::string::npos || at + 13 > png.size() || png[at + 12] != 1) return -1;
  long value = 0;
  for (size_t k = 0; k < 4; ++k) value = value << 8 | (unsigned char)png[at + 4 + k];
  return value;
}

// The rows holding coloured ink, as bands of consecutive rows.
std::vector<std::pair<int, int>> colouredBands(const Image& image) {
  std::vector<std::pair<int, int>> bands;
  for (int y = 0; y < image.height; ++y) {
    bool any = false;
    for (int x = 0; x < image.width && !any; ++x) any = coloured(image.at(x, y));
    if (!any) continue;
    if (!bands.empty() && bands.back().second == y - 1)
      bands.back().second = y;
    else
      bands.push_back({y, y});
  }
  return bands;
}

// The width over the height of the points of a line-data file.
double segmentAspect(const std::string& lineData) {
  const std::vector<std::string> lines = crlfLines(lineData);
  double left = INFINITY, right = -INFINITY, bottom = INFINITY, top = -INFINITY;
  for (size_t k = 3; k < lines.size(); ++k) {
    if (lines[k].find_first_not_of(' ') == std::string::npos) continue;
    char* end = nullptr;
    const double x = std::strtod(lines[k].c_str(), &end), y = std::strtod(end, nullptr);
    left = std::min(left, x);
    right = std::max(right, x);
    bottom = std::min(bottom, y);
    top = std::max(top, y);
  }
  return (right - left) / (top - bottom);
}

Image load(const fs::path& png) {
  Image image;
  image.surface.reset(cairo_image_surface_create_from_png(png.c_str()));
  EXPECT_EQ(cairo_surface_status(image.surface.get()), CAIRO_STATUS_SUCCESS) << png;
  if (cairo_surface_status(image.surface.get()) != CAIRO_STATUS_SUCCESS) return image;
  cairo_surface_flush(image.surface.get());
  image.width = cairo_image_surface_get_width(image.surface.get());
  image.height = cairo_image_surface_get_height(image.surface.get());
  return image;
}

bool samePixels(const Image& a, const Image& b, int scale) {
  if (a.width * scale != b.width || a.height * scale != b.height) return false;
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x)
      if (a.at(x / scale, y / scale) != b.at(x, y)) return false;
  return true;
}

// The SVG drawn into a PNG by librsvg.
Image renderSvg(const fs::path& svg) {
  const fs::path png = svg.string() + ".rendered.png";
  const std::string command = "rsvg-convert -b white -o '" + png.string() + "' '" + svg.string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return load(png);
}

struct BatchPictures : ::testing::Test {
  kolven::testing::ScratchDirectory scratch{"pictures"};
  const fs::path dir = scratch.path();
  int run(const std::string& args) {
    return kolven::testing::runProgram(dir, args + " --today 2026-01-01 </dev/null >out.txt 2>err.txt");
  }
  void SetUp() override { writeBytes(dir / "GRID.DAT", kolven::testing::kHiddenDbGrid); }
  // The hidden-line run with its axis titles replaced.
  void writeCfg(const std::string& name, const std::string& titles) {
    std::string cfg = kolven::testing::kHiddenDbCfg;
    cfg.replace(cfg.find("\"Y\",\"X\""), 7, titles);
    writeBytes(dir / name, cfg);
  }
};

TEST_F(BatchPictures, EachFigureInEachFormatOnAWhitePage) {
  writeCfg("RUN1.CFG", "\"Y AXIS\",\"\x8b\x97\x97\xa3 X\"");  // Shift-JIS for "distance"
  ASSERT_EQ(run("--batch RUN1.CFG --svg --pdf --png"), 0) << readBytes(dir / "err.txt");
  // Each file's line once it is made, its figure's pictures right after it.
  std::vector<std::string> said, want;
  for (const std::string& line : kolven::testing::lfLines(readBytes(dir / "out.txt")))
    said.push_back(line.substr(0, line.find(' ')));
  for (const char* file : {"RUN.XYA", "RUN.PKA", "RUN.XYC", "RUN.PKC", "RUN.XYB", "RUN.PKB", "RUN.XY"}) {
    want.push_back(file);
    if (std::string(file).find(".XY") != std::string::npos)
      for (const char* ext : {".svg", ".pdf", ".png"}) want.push_back(file + std::string(ext));
  }
  EXPECT_EQ(said, want);
  for (const char* figure : {"RUN.XYA", "RUN.XYC", "RUN.XYB", "RUN.XY"}) {
    SCOPED_TRACE(figure);
    const std::string base = (dir / figure).string();
    const Image svg = renderSvg(base + ".svg");
    ASSERT_GT(svg.width, 0);
    // Ink on the page, none in its outer margin.
    EXPECT_TRUE(svg.inkIn(0.05, 0.05, 0.95, 0.9));
    EXPECT_FALSE(svg.inkIn(0, 0, 1, 0.02));
    EXPECT_FALSE(svg.inkIn(0, 0, 0.02, 1));
    EXPECT_FALSE(svg.inkIn(0.98, 0, 1, 1));
    EXPECT_FALSE(svg.inkIn(0, 0.98, 1, 1));
    // The figure fills the page across or down.
    const Box ink = figureInk(svg);
    EXPECT_GT(std::max(ink.width() / svg.width, ink.height() / svg.height), 0.8)
        << ink.width() << " x " << ink.height() << " of " << svg.width << " x " << svg.height;

    const std::string pdf = readBytes(base + ".pdf");
    EXPECT_TRUE(pdf.starts_with("%PDF-"));
    size_t pages = 0;
    for (size_t at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1))
      if (pdf.compare(at, 12, "/Type /Pages") != 0) ++pages;
    EXPECT_EQ(pages, 1u);

    const Image png = load(base + ".png");
    // The page at 150 dots per inch, and the density said in the file.
    const PageSize page = mediaBox(pdf);
    EXPECT_EQ(png.width, int(std::ceil(page.width * 150 / 72 - 1e-6)));
    EXPECT_EQ(png.height, int(std::ceil(page.height * 150 / 72 - 1e-6)));
    EXPECT_EQ(pixelsPerMetre(readBytes(base + ".png")), 5906);
    // Antialiased: shades between the page and the inks.
    std::set<uint32_t> colours;
    for (int y = 0; y < png.height; y += 2)
      for (int x = 0; x < png.width; x += 2) colours.insert(png.at(x, y));
    EXPECT_GT(colours.size(), 32u);
    // Framed to the figure's own segments, aspect kept; the top view to its
    // grid, the half-size pair to each of its parts.
    if (std::string(figure) == "RUN.XYA" || std::string(figure) == "RUN.XYC") {
      const Box ink = std::string(figure) == "RUN.XYC" ? colouredInkWithoutKey(png) : colouredInk(png);
      EXPECT_NEAR(ink.width() / ink.height() / segmentAspect(readBytes(base)), 1, 0.02);
    }
  }
}

TEST_F(BatchPictures, PngsAsLongAsAsked) {
  writeCfg("RUN1.CFG", "\"Y\",\"X\"");
  for (int longSide : {400, 2400}) {
    SCOPED_TRACE(longSide);
    ASSERT_EQ(run("--batch RUN1.CFG --png --png-size " + std::to_string(longSide)), 0) << readBytes(dir / "err.txt");
    for (const char* figure : {"RUN.XYA", "RUN.XYC", "RUN.XYB", "RUN.XY"}) {
      const Image png = load(dir / (std::string(figure) + ".png"));
      EXPECT_EQ(std::max(png.width, png.height), longSide) << figure;
    }
  }
}

TEST_F(BatchPictures, TheTopViewsAxesCarryTheTitles) {
  writeCfg("TITLED.CFG", "\"NORTH\",\"EAST\"");
  writeCfg("PLAIN.CFG", "\"\",\"\"");
  ASSERT_EQ(run("--batch TITLED.CFG --base titled --svg"), 0) << readBytes(dir / "err.txt");
  ASSERT_EQ(run("--batch PLAIN.CFG --base plain --svg"), 0) << readBytes(dir / "err.txt");
  const Image titled = renderSvg(dir / "TITLED.XY.svg"), plain = renderSvg(dir / "PLAIN.XY.svg");
  ASSERT_EQ(titled.width, plain.width);
  ASSERT_EQ(titled.height, plain.height);
  // The Y title stands left of the tick numbers, the X title below them.
  const double titleBand = 0.08, tickBand = 0.055;
  EXPECT_TRUE(titled.inkIn(0.03, 0.2, titleBand, 0.8));
  EXPECT_FALSE(plain.inkIn(0.03, 0.2, titleBand, 0.8));
  bool differsBelow = false;
  for (int y = titled.height / 2; y < titled.height && !differsBelow; ++y)
    for (int x = int(tickBand * titled.width); x < titled.width; ++x)
      if (titled.at(x, y) != plain.at(x, y) && y > titled.height * 0.8) {
        differsBelow = true;
        break;
      }
  EXPECT_TRUE(differsBelow);
  // The frame: a dark line down the left of the plot in both.
  EXPECT_TRUE(plain.inkIn(0.1, 0.3, 0.2, 0.31));
}

TEST_F(BatchPictures, TheOverviewScreenIsTheScreenOfTheSameRunHeadless) {
  std::string cfg = kolven::testing::kHiddenDbCfg;
  cfg.replace(cfg.find(",\"S\","), 5, ",\"M\",");
  writeBytes(dir / "RUN1.CFG", cfg);
  struct Case {
    const char* layout;
    const char* keysAfterRun;
  };
  for (const Case& c : {Case{"", ""}, Case{" --copy-layout", "y{Enter}"}}) {
    SCOPED_TRACE(c.layout);
    writeBytes(dir / "keys.txt", std::string("0{Enter}RUN1.CFG{Enter}{Down}{Enter}1{Enter}I{Enter}") + c.keysAfterRun);
    ASSERT_EQ(run("--keys keys.txt --screenshot screen.png"), 0);
    ASSERT_EQ(run(std::string("--batch RUN1.CFG --overview-screen one.png --scale 1") + c.layout), 0);
    ASSERT_EQ(run(std::string("--batch RUN1.CFG --overview-screen two.png") + c.layout), 0);
    const Image screen = load(dir / "screen.png");
    EXPECT_TRUE(samePixels(screen, load(dir / "one.png"), 1));
    EXPECT_TRUE(samePixels(screen, load(dir / "two.png"), 2));
    // The one file made, by its path and size.
    const auto said = kolven::testing::lfLines(readBytes(dir / "out.txt"));
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], "two.png  " + std::to_string(fs::file_size(dir / "two.png")) + " bytes");
  }
  // Nothing but the picture.
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"GRID.DAT", "RUN1.CFG", "keys.txt", "screen.png", "one.png", "two.png",
                                          "out.txt", "err.txt"}));
}

TEST_F(BatchPictures, TheHalfSizePairStandsOnOnePageWithoutAnEmptyBand) {
  writeCfg("RUN1.CFG", "\"Y\",\"X\"");
  ASSERT_EQ(run("--batch RUN1.CFG --png"), 0) << readBytes(dir / "err.txt");
  const Image png = load(dir / "RUN.XYB.png");
  const std::vector<std::pair<int, int>> bands = colouredBands(png);
  ASSERT_GE(bands.size(), 2u);
  // The wireframe above, the contour map below, and between them no white
  // band wider than a title's room.
  int widestWhite = 0, white = 0;
  for (int y = bands.front().first; y <= bands.back().second; ++y) {
    white = png.rowInked(y) ? 0 : white + 1;
    widestWhite = std::max(widestWhite, white);
  }
  EXPECT_LT(widestWhite, png.height / 20) << widestWhite << " of " << png.height;
  EXPECT_GT(bands.back().second - bands.front().first, png.height * 0.7);
}

TEST_F(BatchPictures, TheSameRunGivesTheSameBytesAndTheDensityAsked) {
  writeCfg("RUN1.CFG", "\"Y\",\"X\"");
  const fs::path first = dir / "first", second = dir / "second";
  for (const fs::path& out : {first, second})
    ASSERT_EQ(run("--batch RUN1.CFG --svg --pdf --png --dpi 300 --outdir " + out.filename().string()), 0)
        << readBytes(dir / "err.txt");
  ASSERT_EQ(run("--batch RUN1.CFG --overview first.pdf"), 0);
  ASSERT_EQ(run("--batch RUN1.CFG --overview second.pdf"), 0);
  EXPECT_EQ(readBytes(dir / "first.pdf"), readBytes(dir / "second.pdf"));
  // The PDF's dates are the clock's day.
  EXPECT_NE(readBytes(dir / "first.pdf").find("/CreationDate (20260101000000Z)"), std::string::npos);
  int compared = 0;
  for (const auto& entry : fs::directory_iterator(first)) {
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    EXPECT_EQ(readBytes(entry.path()), readBytes(second / name));
    ++compared;
    if (name.ends_with(".png")) {
      EXPECT_EQ(pixelsPerMetre(readBytes(entry.path())), 11811);  // 300 per inch
    }
  }
  EXPECT_EQ(compared, 7 + 12);
}

TEST_F(BatchPictures, TheOverviewPageHoldsItsSixFiguresWholeInTheirCells) {
  std::string cfg = kolven::testing::kHiddenDbCfg;
  // A tall surface: on the screen its wireframes at 5 and 10 times run off the top.
  cfg.replace(cfg.find(",0.8,"), 5, ",4,");
  writeBytes(dir / "RUN1.CFG", cfg);
  for (const char* name : {"over.png", "over.svg", "over.pdf"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(run(std::string("--batch RUN1.CFG --overview ") + name), 0) << readBytes(dir / "err.txt");
    EXPECT_TRUE(readBytes(dir / "out.txt").starts_with(std::string(name) + " ")) << readBytes(dir / "out.txt");
  }
  EXPECT_TRUE(readBytes(dir / "over.pdf").starts_with("%PDF-"));
  EXPECT_NE(readBytes(dir / "over.svg").find("<svg"), std::string::npos);
  ASSERT_EQ(run("--batch RUN1.CFG --overview -"), 0);
  EXPECT_TRUE(readBytes(dir / "out.txt") == readBytes(dir / "over.png"));
  EXPECT_FALSE(fs::exists(dir / "-"));

  const Image page = load(dir / "over.png");
  ASSERT_GT(page.width, 0);
  // Two rows of figures: bands of coloured rows with white between them.
  const std::vector<std::pair<int, int>> rows = colouredBands(page);
  ASSERT_EQ(rows.size(), 2u);
  for (const auto& [top, bottom] : rows) {
    // Three figures across each row, none touching the page's edge; beside
    // the contour maps below, their key.
    std::vector<std::pair<int, int>> columns;
    for (int x = 0; x < page.width; ++x) {
      bool any = false;
      for (int y = top; y <= bottom && !any; ++y) any = coloured(page.at(x, y));
      if (!any) continue;
      if (!columns.empty() && columns.back().second >= x - 2)
        columns.back().second = x;
      else
        columns.push_back({x, x});
    }
    EXPECT_EQ(columns.size(), top == rows.front().first ? 3u : 4u);
    EXPECT_GT(columns.front().first, page.width / 100);
    EXPECT_LT(columns.back().second, page.width - page.width / 100);
    EXPECT_GT(top, page.height / 100);
  }
  // The screen's prompt, gauge and stop hint are not on the page: nothing in
  // the right fifth beside the figures but white, below the rows nothing but
  // the caption in grey.
  for (int y = rows.back().second + 1; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x) ASSERT_FALSE(coloured(page.at(x, y))) << x << "," << y;
}

TEST_F(BatchPictures, ATopViewOfALargeOriginAndATinyRateIsDrawn) {
  std::string cfg = kolven::testing::kHiddenDbCfg;
  cfg.replace(cfg.find("2,.5,100,-5"), 11, "1E-45,1E-45,1E7,1E9");
  writeBytes(dir / "RUN1.CFG", cfg);
  ASSERT_EQ(run("--batch RUN1.CFG --svg --png"), 0) << readBytes(dir / "err.txt");
  EXPECT_EQ(readBytes(dir / "err.txt"), "");
  const Image png = load(dir / "RUN.XY.png");
  EXPECT_TRUE(png.inkIn(0.2, 0.2, 0.8, 0.7));
  EXPECT_GT(renderSvg(dir / "RUN.XY.svg").width, 0);
}

TEST_F(BatchPictures, AMenuRunWritesThePicturesAskedOnTheCommandLine) {
  writeCfg("RUN1.CFG", "\"Y\",\"X\"");
  writeBytes(dir / "keys.txt", "0{Enter}RUN1.CFG{Enter}{Down}{Enter}1{Enter}I{Enter}");
  ASSERT_EQ(run("--keys keys.txt --png --svg --screen-text screen.txt"), 0) << readBytes(dir / "err.txt");
  EXPECT_NE(readBytes(dir / "screen.txt").find("7 FILES, 8 PICTURES MADE: RUN.*"), std::string::npos)
      << readBytes(dir / "screen.txt");
  for (const char* figure : {"RUN.XYA", "RUN.XYC", "RUN.XYB", "RUN.XY"}) {
    EXPECT_GT(load(dir / (std::string(figure) + ".png")).width, 0) << figure;
    EXPECT_TRUE(fs::exists(dir / (std::string(figure) + ".svg"))) << figure;
  }
}

}  // namespace
