#pragma once
#include "core/screen_layout.h"
#include "platform/graphics_plane.h"

namespace kolven::testing {

// The colour of a box's outline read at its four corners; -1 when they differ.
inline int outlineColour(const platform::GraphicsPlane& plane, const PixelBox& box) {
  const int c = plane.at(box.left, box.top);
  const bool same =
      plane.at(box.right, box.top) == c && plane.at(box.left, box.bottom) == c && plane.at(box.right, box.bottom) == c;
  return same ? c : -1;
}

}  // namespace kolven::testing
