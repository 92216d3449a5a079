#include "view/view_pictures.h"

#include <algorithm>

#include "core/failure_messages.h"
#include "core/file_names.h"
#include "core/number_format.h"
#include "platform/machine.h"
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

  // The frame drawn once more, its lines taken as the screen draws them: a
  // figure point (u, v) stands at (u, -v).
  FigurePicture picture;
  platform::Machine& m = platform::machine();
  m.lineObserver = [&](const platform::DrawnLine& line) {
    picture.paths.add(line.x1, -line.y1, line.x2, -line.y2, line.colour);
  };
  try {
    drawViewFrame(surface, state);
  } catch (...) {
    m.lineObserver = nullptr;
    throw;
  }
  m.lineObserver = nullptr;
  picture.left = picture.bottom = surface.window.W;
  picture.right = picture.top = surface.window.U;
  frameToInk(picture);
  picture.caption = base + "  live view  " + surface.params.dataFileName + "  " + platform::today();

  std::vector<PictureFormat> formats = options.formats;
  if (formats.empty()) formats.push_back(PictureFormat::Svg);
  const std::string stem = viewPictureStem(base, state.now);
  std::vector<std::string> names;
  for (PictureFormat format : formats) {
    names.push_back(stem + "." + std::string(pictureExtension(format)));
    writeFigurePicture(picture, format, names.back(), options.picture);
  }
  return names;
}

}  // namespace kolven
