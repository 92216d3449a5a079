#pragma once
#include <deque>
#include <exception>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/figure_sink.h"
#include "core/parameter_set.h"
#include "output/figure_picture.h"
#include "platform/background_queue.h"
#include "run/generation_driver.h"

namespace kolven {

// "wireframe", "contour map", ...
std::string_view figureKindName(FigureKind kind);

// What shaped a figure, for its caption's second line: the view, the height
// factor, the heights' scaling, the contour interval, the steps, the hidden
// lines. heightFactor and interval are the figure's own; FigureKind::None
// for the overview, whose figures carry their own.
std::string figureSettingsText(const ParameterSet& params, FigureKind kind, float heightFactor, float interval);

// Adds segments of a figure to its picture: the level segments of a contour
// map to its contours with their levels, the rest to its paths.
void addToPicture(FigurePicture& picture, std::span<const FigureSegment> strip);

// The scale of the levels drawn in these contour maps together, named in the
// unit the settings leave the heights in: maps given one scale colour and
// name a level alike.
LevelScale scaleOfLevelsDrawn(std::span<const PictureContours* const> maps, const ParameterSet& params);

// A sink for the segments of each file-making figure, drawn as pictures
// beside the run once the figure ends and named after its line-data file.
class FigurePictures final : public SegmentSink {
 public:
  FigurePictures(std::vector<PictureFormat> formats, PictureOptions options, const ParameterSet& params);
  FigurePictures(const FigurePictures&) = delete;
  FigurePictures& operator=(const FigurePictures&) = delete;
  // Waits for the pictures still being drawn; those not committed leave nothing.
  ~FigurePictures() = default;

  // Whether any picture is asked for: a run needs the sink only then.
  bool wanted() const { return !formats_.empty(); }

  // A figure of the kind starts: its segments are collected.
  void figureStarts(FigureKind kind);
  // The figure drawn whole: its segments are the pictures of its line-data
  // file, drawn beside the run from now on, for the run to name in their
  // turn. A few figures are drawn at once: past that it waits for the
  // oldest, so that what they hold stays bounded.
  std::vector<FigureFile> figureEnds(const std::string& fileName);

  void start(const FigureStart& figure) override;
  void form(int, std::span<const FigureSegment>) override {}
  void take(int slot, std::span<const FigureSegment> strip) override;

 private:
  // Takes the segments collected.
  PicturePage page(const std::string& fileName);
  // Once every strip handed is in the picture; throws what stopped that (memory).
  void settleAdding();

  std::vector<PictureFormat> formats_;
  PictureOptions options_;
  const ParameterSet& params_;
  FigureKind kind_ = FigureKind::None;
  // The figure drawn so far, with the page and projection its drawing was
  // given; the half-size one's contour map starts a second.
  struct Part {
    FigurePicture picture;
    PageSquare page;
    FigureProjection projection;
  };
  std::vector<Part> parts_;
  // Figures whose pictures are being drawn, the oldest first.
  std::deque<DrawnPictures> drawing_;
  // The strips go into the figure's picture on a thread of their own, in
  // order, while the run goes on: joining a contour map's segments costs
  // about what making them does. A few strips wait at most.
  std::exception_ptr addingFailure_;
  platform::BackgroundQueue adding_{1, 64};
};

}  // namespace kolven
