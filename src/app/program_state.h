#pragma once
#include <string>
#include <vector>

#include "core/parameter_set.h"
#include "files/file_chooser.h"
#include "output/figure_picture.h"
#include "run/generation_driver.h"
#include "view/live_view.h"

namespace kolven {

// The selected menu item: a row (3..22 left, 3..8 right) and a side.
struct MenuCursor {
  int row = 3;
  int side = 0;  // 0 left, 1 right

  bool operator==(const MenuCursor&) const = default;
};

// Everything that lives as long as the program.
struct ProgramState {
  ParameterSet params;
  MenuCursor cursor;
  ChooserState chooser;
  LastRun lastRun;
  // A note an action leaves for the entry line (the sizes a grid file gave).
  std::string entryNote;
  ViewPictureOptions viewPictures;  // what the live view's S key writes
  // Pictures each file-making run writes beside its figures' files.
  std::vector<PictureFormat> pictureFormats;
  PictureOptions pictureOptions;
  Trim trim = Trim::File;  // the runs' wireframes (--trim exact)
};

}  // namespace kolven
