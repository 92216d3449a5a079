/*
 * Draws the view's current frame again while collecting its segments, then makes them into one
 * picture that is written in each format asked for. The base name is checked first, so a refused
 * name draws and writes nothing.
 */
#include "view/view_pictures.h"

#include <algorithm>

#include "core/failure_messages.h"
#include "core/file_names.h"
#include "core/number_format.h"
#include "output/collected_segments.h"
#include "platform/platform.h"

namespace kolven {

std::string viewPictureStem(const std::string& baseName, const ViewAngles& angles) {
  return baseName + "_A" + bareForm(angles.azimuthDeg) + "_E" + bareForm(angles.elevationDeg) + "_H" +
         bareForm(angles.heightFactor);
}

std::vector<std::string> writeViewPictures(ViewSurface& surface, const ViewState& state,
                                           const ViewPictureOptions& options) {
  const std::string& base = surface.params.outputBaseName;
  refuseControlCharacters(base);
  if (!namesOutputFiles(base)) throw failure(Failure::PkFilesNeedName);

  // The frame drawn once more, its segments taken as the screen is given them.
  CollectedSegments frame;
  // The detail is left at its default, Exact, so the picture is trimmed exactly. The call also
  // sets surface.window for this state, which the bounds below read.
  drawViewFrame(surface, state, 0, &frame);
  FigurePicture picture;
  for (const FigureSegment& s : frame.segments) picture.paths.add(s.a.u, s.a.v, s.b.u, s.b.v, s.colour);
  picture.left = picture.bottom = surface.window.W;
  picture.right = picture.top = surface.window.U;
  frameToInk(picture);
  picture.caption = base + "  live view  " + surface.params.dataFileName + "  " + platform::today();

  std::vector<PictureFormat> formats = options.formats;
  if (formats.empty()) formats.push_back(PictureFormat::Svg);
  const std::string stem = viewPictureStem(base, state.now);
  std::vector<std::string> names;
  for (PictureFormat format : formats) {
    // A write that throws ends the loop: the formats after it are not written, and the caller gets
    // the failure instead of the names.
    names.push_back(stem + "." + std::string(pictureExtension(format)));
    writeFigurePicture(picture, format, names.back(), options.picture);
  }
  return names;
}

}  // namespace kolven
