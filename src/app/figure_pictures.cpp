#include "app/figure_pictures.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <new>
#include <utility>

#include "core/number_format.h"
#include "core/screen_layout.h"
#include "core/setting_choices.h"
#include "geometry/view_transform.h"
#include "platform/platform.h"

namespace kolven {

namespace {

// Figures whose pictures are drawn at once beside the run: as many as keep a
// run's four figures from waiting for the one before, no more.
constexpr size_t kFiguresDrawnAtOnce = 3;

// Real units of the top view, worked out in double from the settings: a
// figure point u of the top view is grid position u + shift, and the real
// value of grid position g is g * rate + X(0).
void setRealAxes(FigurePicture& p, const FigureProjection& view, const ParameterSet& params) {
  const double shiftX = double(view.a) * view.xc + double(view.b) * view.yc;
  const double shiftY = double(view.c) * view.xc + double(view.d) * view.yc;
  p.realAxes = true;
  p.x = {double(params.reducedRateX), shiftX * params.reducedRateX + params.realX0, params.titleX};
  p.y = {double(params.reducedRateY), shiftY * params.reducedRateY + params.realY0, params.titleY};
  // The frame is the kept grid, from the first to the last row and column.
  p.left = std::min(-shiftX, view.lastX - shiftX);
  p.right = std::max(-shiftX, view.lastX - shiftX);
  p.bottom = std::min(-shiftY, view.lastY - shiftY);
  p.top = std::max(-shiftY, view.lastY - shiftY);
}

std::string heightsUnit(const ParameterSet& params) {
  switch (heightScaleOf(params)) {
    case HeightScale::Decibels:
    case HeightScale::DecibelsToCutoff:
      return "dB";
    case HeightScale::ToMaximum:
      return "height / maximum";
    case HeightScale::AsRead:
      break;
  }
  return "height";
}

// The base frame's edges and the heights of a 3-D figure: the view's
// projection (halved and moved as the half-size figure draws its parts),
// real units from the reduced rates and real origin.
SurfaceAxes surfaceAxes(const FigureProjection& view, const ParameterSet& params, bool wireframe,
                        std::optional<double> halfShift) {
  SurfaceAxes s;
  const double half = halfShift ? 0.5 : 1;
  s.ux = half * view.a;
  s.uy = half * view.b;
  s.u0 = -half * (double(view.a) * view.xc + double(view.b) * view.yc);
  s.vx = half * view.c;
  s.vy = half * view.d;
  s.vw = half * view.e;
  s.v0 = -half * (double(view.c) * view.xc + double(view.d) * view.yc) + halfShift.value_or(0);
  s.x1 = view.lastX;
  s.y1 = view.lastY;
  s.x = {double(params.reducedRateX), double(params.realX0), params.titleX};
  s.y = {double(params.reducedRateY), double(params.realY0), params.titleY};
  const double h = params.heightFactor;
  if (!wireframe || h == 0) return s;
  const double a = double(scaleHeight(view.lowest, params.heightFactor));
  const double b = double(scaleHeight(view.highest, params.heightFactor));
  s.low = std::min(a, b);
  s.high = std::max(a, b);
  s.base = s.low;
  s.heightAxis = true;
  const double unit =
      heightScaleOf(params) == HeightScale::DecibelsToCutoff ? std::fabs(double(params.lowerCutoffDb)) : 1;
  s.height = {unit / h, 0, heightsUnit(params)};
  return s;
}

std::string number(float value) { return bareForm(value); }

}  // namespace

std::string figureSettingsText(const ParameterSet& p, FigureKind kind, float heightFactor, float interval) {
  std::string text;
  auto item = [&](const std::string& part) { text += (text.empty() ? "" : ",  ") + part; };
  if (kind == FigureKind::TopView)
    item("seen from above");
  else
    item("azimuth " + number(p.azimuthDeg) + ", elevation " + number(p.elevationDeg));
  // An overview (no kind) labels its own height factors and intervals.
  const bool wireframe = kind == FigureKind::Wireframe || kind == FigureKind::HalfSize || kind == FigureKind::None;
  const bool contours = kind == FigureKind::Contours || kind == FigureKind::HalfSize || kind == FigureKind::TopView;
  if (wireframe && kind != FigureKind::None) item("height factor " + number(heightFactor));
  switch (heightScaleOf(p)) {
    case HeightScale::Decibels:
      item("dB, cut-off " + number(p.lowerCutoffDb) + " dB");
      break;
    case HeightScale::DecibelsToCutoff:
      item("normalised to the maximum, dB, cut-off " + number(p.lowerCutoffDb) + " dB");
      break;
    case HeightScale::ToMaximum:
      item("normalised to the maximum");
      break;
    case HeightScale::AsRead:
      item("heights as read");
      break;
  }
  if (contours) {
    if (dbTransformOf(p) == DbTransform::Linear)
      item("contour interval " + number(interval));
    else
      item("contour interval " + number(interval) + " dB");
  }
  item("steps " + bareForm(p.stepX) + " x " + bareForm(p.stepY));
  if (wireframe) item(hiddenLineOf(p) == HiddenLine::Removed ? "hidden lines removed" : "hidden lines drawn");
  return text;
}

LevelScale scaleOfLevelsDrawn(std::span<const PictureContours* const> maps, const ParameterSet& params) {
  std::vector<float> levels;
  for (const PictureContours* map : maps)
    levels.insert(levels.end(), map->lines.levels().begin(), map->lines.levels().end());
  const LevelNaming naming = levelNaming(params);
  return levelScale(std::move(levels), naming.unit, naming.perLevel);
}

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

FigurePictures::FigurePictures(std::vector<PictureFormat> formats, PictureOptions options, const ParameterSet& params)
    : formats_(std::move(formats)), options_(std::move(options)), params_(params) {}

void FigurePictures::settleAdding() {
  adding_.settle();
  if (!addingFailure_) return;
  const std::exception_ptr failure = addingFailure_;
  addingFailure_ = nullptr;
  std::rethrow_exception(failure);
}

void FigurePictures::figureStarts(FigureKind kind) {
  settleAdding();
  kind_ = kind;
  parts_.clear();
}

void FigurePictures::start(const FigureStart& figure) {
  settleAdding();
  // The half-size figure draws its wireframe, then its contour map: a picture each.
  if (parts_.empty() || (kind_ == FigureKind::HalfSize && !parts_.back().picture.paths.empty())) parts_.emplace_back();
  Part& part = parts_.back();
  part.page = figure.view.page;
  // Points that no picture of the figure can tell apart from the line through
  // their neighbours are not kept: under a fifth of a pixel at 8000 pixels
  // when the figure fills its square.
  part.picture.extent = double(figure.view.page.upper - figure.view.page.lower);
  part.picture.paths.setTolerance(part.picture.extent / 40000);
  if (figure.projection) part.projection = *figure.projection;
}

void FigurePictures::take(int, std::span<const FigureSegment> strip) {
  if (strip.empty()) return;
  FigurePicture* picture = &parts_.back().picture;
  auto copy = std::make_shared<const std::vector<FigureSegment>>(strip.begin(), strip.end());
  const auto add = [this, picture, copy] {
    if (addingFailure_) return;
    try {
      addToPicture(*picture, *copy);
    } catch (const std::bad_alloc&) {
      addingFailure_ = std::current_exception();
    }
  };
  if (adding_.hand(add)) return;
  // No thread to be had: added here, after those handed before.
  settleAdding();
  addToPicture(*picture, strip);
}

void addToPicture(FigurePicture& p, std::span<const FigureSegment> strip) {
  for (const FigureSegment& s : strip) {
    if (s.role == SegmentRole::Level) {
      // Ends a millionth of the figure's square apart are one point; the
      // lines are thinned as the figure's other lines are.
      if (!p.contours) p.contours.emplace(PictureContours{LevelLineJoiner(p.extent * 1e-6, p.paths.tolerance()), {}});
      p.contours->lines.add({s.a.u, s.a.v}, {s.b.u, s.b.v}, s.level);
    } else {
      p.paths.add(s.a.u, s.a.v, s.b.u, s.b.v, s.colour);
    }
  }
}

std::vector<FigureFile> FigurePictures::figureEnds(const std::string& fileName) {
  if (formats_.empty()) return {};
  settleAdding();
  while (!drawing_.empty() && drawing_.front().drawnWithin(std::chrono::milliseconds(0))) drawing_.pop_front();
  // F10 is noticed while the oldest is drawn.
  while (drawing_.size() >= kFiguresDrawnAtOnce)
    if (drawing_.front().drawnWithin(std::chrono::milliseconds(20)))
      drawing_.pop_front();
    else
      platform::checkStop();
  PicturePage drawn = page(fileName);
  parts_.clear();
  drawing_.emplace_back(
      std::move(drawn), formats_,
      [&](PictureFormat format) { return fileName + "." + std::string(pictureExtension(format)); }, options_);
  const DrawnPictures& pictures = drawing_.back();
  std::vector<FigureFile> files;
  for (size_t k = 0; k < pictures.count(); ++k) files.push_back({pictures.name(k), pictures.finished(k)});
  return files;
}

PicturePage FigurePictures::page(const std::string& fileName) {
  PicturePage page;
  if (parts_.empty()) parts_.emplace_back();
  const FigureKind kind = kind_;
  for (size_t k = 0; k < parts_.size(); ++k) {
    Part& part = parts_[k];
    FigurePicture& p = part.picture;
    const FigureProjection& view = part.projection;
    // The levels drawn are the run's: every contour figure of a run walks the
    // same cells at the same levels, so each picture gets the same scale.
    if (p.contours) {
      p.contours->lines.finish();
      const PictureContours* drawn[] = {&*p.contours};
      p.contours->scale = scaleOfLevelsDrawn(drawn, params_);
    }
    if (kind == FigureKind::TopView) {
      setRealAxes(p, view, params_);
      page.figures.push_back(std::move(p));
      continue;
    }
    p.left = p.bottom = part.page.lower;
    p.right = p.top = part.page.upper;
    // The page holds room for any view; a picture shows the figure drawn.
    frameToInk(p);
    const bool wireframe = kind == FigureKind::Wireframe ||
                           (kind == FigureKind::HalfSize && k == 0 && hiddenLineOf(params_) != HiddenLine::Unknown);
    std::optional<double> shift;
    if (kind == FigureKind::HalfSize) {
      const double lift = std::nearbyint(double(part.page.lower) / 2);
      shift = wireframe ? lift : -lift;
      p.title = wireframe ? "wireframe" : "contour map";
    }
    p.surface = surfaceAxes(view, params_, wireframe, shift);
    page.figures.push_back(std::move(p));
  }
  const float heightFactor = params_.heightFactor, interval = params_.contourSpacing;
  page.caption = fileName + "  " + std::string(figureKindName(kind)) + "  " + params_.dataFileName + "  " +
                 platform::today() + "\n" + figureSettingsText(params_, kind, heightFactor, interval);
  return page;
}

}  // namespace kolven
