#pragma once
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "output/cairo_file.h"
#include "output/picture_contours.h"
#include "output/polyline_thinning.h"
#include "platform/file_writer.h"

// Figures of a run as pictures on a white page: their own segments in colours
// that read on paper, aspect kept, each titled, with a caption; the top view
// framed with ticks in real units, the 3-D figures on axes of their base frame
// and a height axis. A page holds one figure, the two halves of the half-size
// figure, or the six of the overview.
namespace kolven {

// A figure's segments in figure coordinates (y grows upward), joined into
// polylines where a segment starts where the last one of its colour ended:
// the visible parts along a grid line take a point each, not two.
class PicturePaths {
 public:
  // Points of a polyline within this distance (figure units) of the line
  // through the points around them are left out as they come; 0 keeps all.
  void setTolerance(double tolerance);
  // Colour 0, the screen's background, draws nothing and is not kept.
  void add(double x1, double y1, double x2, double y2, int colour);
  bool empty() const { return runs_.empty(); }
  double tolerance() const { return tolerance_; }
  size_t pointCount() const { return pointCount_; }
  size_t polylineCount() const { return runs_.size(); }

  // f(colour, points, count) for each polyline, in the order they were added.
  template <class F>
  void forEach(F&& f) const {
    size_t block = 0, first = 0;
    for (const Run& run : runs_) {
      if (first == blocks_[block].size()) {
        ++block;
        first = 0;
      }
      f(int(run.colour), blocks_[block].data() + first, size_t(run.count));
      first += run.count;
    }
  }

 private:
  struct Run {
    uint32_t count : 28;
    uint32_t colour : 4;
  };
  // The points are kept in blocks of this many, a polyline within one: a
  // large figure grows by blocks, never by copying all it holds.
  static constexpr size_t kBlockPoints = size_t(1) << 16;
  // Starts a polyline of the two points, in a new block when the last is full.
  void startRun(PicturePoint a, PicturePoint b, int colour);
  std::vector<std::vector<PicturePoint>> blocks_;
  std::vector<Run> runs_;
  size_t pointCount_ = 0;
  double tolerance_ = 0;
  PolylineThinning thinning_{0};  // of the last polyline
};

// Real units of an axis: real = factor * figure coordinate + offset.
struct RealAxis {
  double factor = 1, offset = 0;
  std::string title;  // code-page bytes

  double real(double value) const { return factor * value + offset; }
  double figure(double value) const { return (value - offset) / factor; }
};

// The axes of a 3-D figure: where a point of the grid (grid coordinates x and
// y, scaled height w) lands in figure coordinates, the base frame's extent,
// and the real units of its edges and of the heights.
struct SurfaceAxes {
  // u = ux x + uy y + uw w + u0, v = vx x + vy y + vw w + v0
  double ux = 1, uy = 0, uw = 0, u0 = 0;
  double vx = 0, vy = 1, vw = 0, v0 = 0;
  double x0 = 0, x1 = 1, y0 = 0, y1 = 1;  // the base frame in grid coordinates
  double base = 0;                        // the scaled height of the base plane
  bool heightAxis = false;                // a wireframe: heights from low to high
  double low = 0, high = 0;               // scaled heights
  RealAxis x, y;                          // real = factor * grid coordinate + offset
  RealAxis height;                        // real = factor * scaled height + offset
};

// One figure (or one half of the half-size figure).
struct FigurePicture {
  // The side of the square the figure is drawn in (figure units), which
  // scales how close two contour ends must be to join; 0 for none given.
  double extent = 0;
  PicturePaths paths;
  double left = 0, right = 1, bottom = 0, top = 1;  // the part of the figure shown
  std::string title;                                // above it; code-page bytes
  std::string caption;                              // code-page bytes; a page's own on a page
  bool realAxes = false;                            // frame, ticks and titles
  RealAxis x, y;
  std::optional<SurfaceAxes> surface;
  std::optional<PictureContours> contours;  // a contour map's lines, labelled, with their key
};

// Figures side by side in rows, each scaled into a cell of the same size, with
// one caption under them.
struct PicturePage {
  std::vector<FigurePicture> figures;
  int columns = 1;
  double cellLongSide = 480;  // points: the most a figure's long side gets
  std::string caption;        // code-page bytes
  // One key for all the page's contour maps, right of the rows that hold them;
  // the maps then draw none of their own. Their scales colour as this one does.
  std::optional<LevelScale> levelKey;
};

// Narrows the part shown to the extent of the figure's ink within it, with a
// margin of a fiftieth of the ink's long side, so that the figure fills its
// place. The part shown never grows; it stays as it is when no ink lies in it
// or the ink is a single point.
void frameToInk(FigurePicture& picture);

enum class PictureFormat { Svg, Pdf, Png };

// The density a PNG is drawn at and says it is meant for, unless asked otherwise.
constexpr int kDefaultDpi = 150;

// How the pictures are written.
struct PictureOptions {
  int dpi = kDefaultDpi;  // PNG: the density, and the pixels per inch of the page
  int pngLongSide = 0;    // PNG: the long side in pixels instead; 0 for the page at dpi
  std::string date;       // yyyy-mm-dd: the PDF's dates
};

// How many pixels a figure's long side takes in the pictures of these formats,
// as far as a reader can tell its lines apart: a PNG's own at its density (or
// its --png-size), SVG and PDF as a PNG of four times the default density,
// which a reader zooming in on the page meets. 0 for no pictures.
int figurePixels(const std::vector<PictureFormat>& formats, const PictureOptions& options);

// "svg", "pdf", "png".
std::string_view pictureExtension(PictureFormat format);
// The format an output name asks for by its extension (".svg", ".pdf",
// ".png", in any case); nothing for any other.
std::optional<PictureFormat> pictureFormatOf(std::string_view fileName);

// Writes the page to the file, a name as the program names it. Throws
// RunFailure("CANNOT WRITE name") when it cannot.
void writePicturePage(const PicturePage& page, PictureFormat format, std::string_view fileName,
                      const PictureOptions& options);
// The same in each of the formats, the page laid out (figures placed, contour
// labels set) once for all: the layout is in points and its texts are measured
// on one scratch surface, so it does not depend on the format. name(format)
// is each file's name; made(name) is told as each is under its name, before
// the next is written.
void writePicturePages(const PicturePage& page, std::span<const PictureFormat> formats,
                       const std::function<std::string(PictureFormat)>& name, const PictureOptions& options,
                       const std::function<void(const std::string&)>& made = {});

// A page drawn as writePicturePages draws it into files that take their
// names later, drawn beside the caller: a figure's pictures are drawn while
// the run makes its next figures, each format on a thread of its own, and
// named in their turn. The files are started at once, in the caller's
// thread; the page is laid out once, on the first picture's thread, and let
// go once all are drawn. Dropped uncommitted, they leave nothing.
class DrawnPictures {
 public:
  DrawnPictures() = default;
  // What fails (a file that cannot be started, a drawing Cairo refuses,
  // memory) is kept for that picture's turn.
  DrawnPictures(PicturePage page, std::span<const PictureFormat> formats,
                const std::function<std::string(PictureFormat)>& name, const PictureOptions& options);
  DrawnPictures(DrawnPictures&&) = default;
  DrawnPictures& operator=(DrawnPictures&&) = default;
  // Waits until every picture is drawn.
  ~DrawnPictures();

  size_t count() const;
  const std::string& name(size_t k) const;
  // Waits for the k-th picture and gives it finished, for committing
  // elsewhere (platform::CommitQueue::handMaking): nothing when it could not
  // be written; throws what stopped its drawing. Once only for each.
  std::function<std::optional<platform::FinishedFile>()> finished(size_t k) const;
  // Waits until every picture is drawn.
  void wait() const;
  // The same, giving up after the time: false when they are not drawn by then.
  bool drawnWithin(std::chrono::milliseconds time) const;
  // Puts the pictures under their names in order, telling made(name) of each
  // as it is; the first that fails throws (RunFailure "CANNOT WRITE name",
  // or what stopped its drawing) and the later ones are dropped.
  void commit(const std::function<void(const std::string&)>& made = {});

  struct State;

 private:
  std::shared_ptr<State> state_;
};
// The same for a host path as given on the command line ("-": standard output).
void writePicturePageToHost(const PicturePage& page, PictureFormat format, const std::string& path,
                            const PictureOptions& options);
// A page of the one figure, under its caption.
void writeFigurePicture(const FigurePicture& picture, PictureFormat format, std::string_view fileName,
                        const PictureOptions& options = {});

// Round tick values covering [from, to], about six of them.
std::vector<double> roundTicks(double from, double to);

}  // namespace kolven
