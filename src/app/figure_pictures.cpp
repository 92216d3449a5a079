#include "app/figure_pictures.h"

#include <algorithm>
#include <utility>

#include "geometry/view_transform.h"
#include "output/line_data_file.h"
#include "platform/platform.h"

namespace kolven {

namespace {

// Real units of the top view: real = factor * figure coordinate + offset.
void setRealAxes(FigurePicture& p, const ViewTransform& view, const ParameterSet& params) {
  const FigurePoint origin = realPoint(view, params, {0, 0}), unit = realPoint(view, params, {1, 1});
  p.realAxes = true;
  p.x = {double(unit.u) - origin.u, origin.u, params.titleX};
  p.y = {double(unit.v) - origin.v, origin.v, params.titleY};
  // The frame is the kept grid, from the first to the last row and column.
  const RealRange range = realRange(params);
  const double x0 = p.x.figure(range.x0), xe = p.x.figure(range.xe);
  const double y0 = p.y.figure(range.y0), ye = p.y.figure(range.ye);
  p.left = std::min(x0, xe);
  p.right = std::max(x0, xe);
  p.bottom = std::min(y0, ye);
  p.top = std::max(y0, ye);
}

}  // namespace

std::string_view figureKindName(FigureKind kind) {
  switch (kind) {
    case FigureKind::Wireframe:
      return "wireframe";
    case FigureKind::Contours:
      return "contour map";
    case FigureKind::HalfSize:
      return "wireframe and contour map";
    case FigureKind::TopView:
      return "top view in real units";
    case FigureKind::None:
      break;
  }
  return "";
}

FigurePictures::FigurePictures(platform::Machine& machine, std::vector<PictureFormat> formats, int pngLongSide,
                               const ParameterSet& params, const DriverState& driver)
    : machine_(machine), formats_(std::move(formats)), pngLongSide_(pngLongSide), params_(params), driver_(driver) {}

FigurePictures::~FigurePictures() { machine_.lineObserver = nullptr; }

void FigurePictures::figureStarts() {
  segments_.clear();
  window_.reset();
  if (formats_.empty()) return;
  machine_.lineObserver = [this](const platform::DrawnLine& line) {
    if (!window_) window_ = line.window;
    // The screen draws a figure point (u, v) at (u, -v).
    segments_.push_back({line.x1, -line.y1, line.x2, -line.y2, line.colour});
  };
}

void FigurePictures::figureEnds(const std::string& fileName) {
  if (formats_.empty()) return;
  machine_.lineObserver = nullptr;
  waiting_.push_back({fileName, picture(fileName)});
  segments_.clear();
}

std::vector<std::string> FigurePictures::fileWritten(const std::string& fileName) {
  if (waiting_.empty() || waiting_.front().fileName != fileName) return {};
  const Waiting figure = std::move(waiting_.front());
  waiting_.pop_front();
  std::vector<std::string> names;
  for (PictureFormat format : formats_) {
    names.push_back(fileName + "." + std::string(pictureExtension(format)));
    writeFigurePicture(figure.picture, format, names.back(), pngLongSide_);
  }
  return names;
}

FigurePicture FigurePictures::picture(const std::string& fileName) {
  FigurePicture p;
  p.segments = std::move(segments_);
  const FigureKind kind = driver_.figureKind;  // set by the run as the figure started
  if (kind == FigureKind::TopView) {
    setRealAxes(p, driver_.lastView, params_);
  } else {
    if (window_) {
      const platform::WorldWindow& w = *window_;
      p.left = std::min(w.left, w.right);
      p.right = std::max(w.left, w.right);
      p.bottom = std::min(-w.top, -w.bottom);
      p.top = std::max(-w.top, -w.bottom);
    } else {
      const PlotWindow& w = driver_.lastWindow;
      p.left = p.bottom = w.W;
      p.right = p.top = w.U;
    }
    // The plot window holds room for any view; a picture shows the figure drawn.
    frameToInk(p);
  }
  p.caption = fileName + "  " + std::string(figureKindName(kind)) + "  " + params_.dataFileName + "  " + platform::today();
  return p;
}

}  // namespace kolven
