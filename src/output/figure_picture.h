#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "output/level_drawing.h"

// A figure of a file-making run as a picture on a white page: its own segments
// in colours that read on paper, aspect kept, with a caption; the top view with
// a frame, ticks and titles in real units.
namespace kolven {

// One segment in figure coordinates (y grows upward), with the screen colour
// it was drawn in.
struct PictureSegment {
  double x1, y1, x2, y2;
  int colour;
};

// Real units of an axis: real = factor * figure coordinate + offset.
struct RealAxis {
  double factor = 1, offset = 0;
  std::string title;  // code-page bytes

  double real(double value) const { return factor * value + offset; }
  double figure(double value) const { return (value - offset) / factor; }
};

struct FigurePicture {
  std::vector<PictureSegment> segments;
  double left = 0, right = 1, bottom = 0, top = 1;  // the part of the figure shown
  std::string caption;                              // code-page bytes
  bool realAxes = false;                            // frame, ticks and titles
  RealAxis x, y;
  std::optional<PictureContours> contours;  // a contour map's lines, labelled, with their key
};

// Narrows the part shown to the extent of the segments' ink within it, with a
// margin of a fiftieth of the ink's long side, so that the figure fills the
// page. The part shown never grows; it stays as it is when no ink lies in it
// or the ink is a single point.
void frameToInk(FigurePicture& picture);

enum class PictureFormat { Svg, Pdf, Png };

// The long side of a PNG picture, in pixels, unless asked otherwise.
constexpr int kDefaultPngLongSide = 1600;

// "svg", "pdf", "png".
std::string_view pictureExtension(PictureFormat format);

// Writes the picture to the named file, a PNG pngLongSide pixels on its long
// side. Throws RunFailure("CANNOT WRITE name") when it cannot.
void writeFigurePicture(const FigurePicture& picture, PictureFormat format, std::string_view fileName,
                        int pngLongSide = kDefaultPngLongSide);

// Round tick values covering [from, to], about six of them.
std::vector<double> roundTicks(double from, double to);

}  // namespace kolven
