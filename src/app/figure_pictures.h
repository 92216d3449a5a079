#pragma once
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/parameter_set.h"
#include "output/figure_picture.h"
#include "platform/machine.h"
#include "run/generation_driver.h"

namespace kolven {

// "wireframe", "contour map", ...
std::string_view figureKindName(FigureKind kind);

// What shaped a figure, for its caption's second line: the view, the height
// factor, the heights' scaling, the contour interval, the steps, the hidden
// lines. heightFactor and interval are the figure's own; FigureKind::None
// for the overview, whose figures carry their own.
std::string figureSettingsText(const ParameterSet& params, FigureKind kind, float heightFactor, float interval);

// Collects the lines each file-making figure draws, as the machine sees them,
// and writes them as pictures beside the figure's line-data file once that
// file is under its name.
class FigurePictures {
 public:
  FigurePictures(platform::Machine& machine, std::vector<PictureFormat> formats, PictureOptions options,
                 const ParameterSet& params, const DriverState& driver);
  ~FigurePictures();
  FigurePictures(const FigurePictures&) = delete;
  FigurePictures& operator=(const FigurePictures&) = delete;

  // A figure of the run's present kind starts: its lines are collected.
  void figureStarts();
  // The figure drawn whole: its lines are the picture of its line-data file.
  void figureEnds(const std::string& fileName);
  // Called for every file the run writes; returns the names of the pictures
  // made for it (none unless it is the line-data file of a figure), each told
  // to pictureMade as soon as it is under its name: a later one that cannot
  // be written stops the run with the earlier ones told of.
  std::vector<std::string> fileWritten(const std::string& fileName,
                                       const std::function<void(const std::string&)>& pictureMade = {});

 private:
  // Takes the segments collected.
  PicturePage page(const std::string& fileName);

  platform::Machine& machine_;
  std::vector<PictureFormat> formats_;
  PictureOptions options_;
  const ParameterSet& params_;
  const DriverState& driver_;
  // The figure drawn so far; the half-size one's contour map starts a second.
  std::vector<FigurePicture> parts_;
  std::optional<platform::WorldWindow> window_;  // in force for the figure's first line
  struct Waiting {
    std::string fileName;
    PicturePage page;
  };
  std::deque<Waiting> waiting_;  // figures drawn whose files are not yet under their names
};

}  // namespace kolven
