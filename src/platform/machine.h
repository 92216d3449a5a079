#pragma once
#include <functional>
#include <string>

#include "platform/graphics_plane.h"
#include "platform/presenter.h"
#include "platform/text_layer.h"

namespace kolven::platform {

// The one model of the machine the program runs on. The presenters show it; the
// system changes it only through the functions of platform.h.
struct Machine {
  TextLayer text;
  GraphicsPlane graphics;
  Presenter* presenter = nullptr;
  std::string today = "2026-01-01";  // yyyy-mm-dd
  bool functionKeyLine = true;
  // Pointer drags and the wheel come as keys (KeyKind::Drag, KeyKind::Wheel).
  bool pointerInput = false;
  // The screen is shown only when the program shows it or waits for a key,
  // never part-drawn while it computes: each frame appears whole.
  bool wholeFrames = false;
  // Told, when set, of a hard copy that could not be written: the menu shows
  // it on its entry line, with the bell.
  std::function<void()> hardCopyRefused;
};

// The machine the platform functions act on; main and the tests install one.
Machine& machine();
void installMachine(Machine* m);

// Installs a machine for the life of a scope (tests).
class ScopedMachine {
 public:
  explicit ScopedMachine(Machine& m);
  ~ScopedMachine();
  ScopedMachine(const ScopedMachine&) = delete;
  ScopedMachine& operator=(const ScopedMachine&) = delete;

 private:
  Machine* previous_;
};

}  // namespace kolven::platform
