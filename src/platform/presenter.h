#pragma once
#include <optional>

#include "platform/key.h"

namespace kolven::platform {

struct Machine;

// Shows the machine and feeds its keyboard: the SDL window or the headless key
// script. F10 and the print-screen key are the presenter's own: it throws
// StopSignal for F10 and writes the hard copy for print screen, so the system
// never sees either of them.
class Presenter {
 public:
  virtual ~Presenter() = default;
  // Blocks until the next key the program is to read.
  virtual Key waitKey(Machine& machine) = 0;
  // The next key when one is already waiting, without blocking: a screen that
  // redraws for every key takes all that came in while it drew and draws once.
  // A key script never has one waiting, so each of its keys gets its own frame.
  virtual std::optional<Key> pollKey(Machine& machine) {
    (void)machine;
    return std::nullopt;
  }
  // Whether keys come in while the program draws (a window), rather than only
  // when it asks for one (a key script).
  virtual bool keysComeWhileDrawing() const { return false; }
  // Shows the machine as it is now (a screen that redraws without waiting for
  // a key shows each frame).
  virtual void show(Machine& machine) { (void)machine; }
  // Called often while the program computes: notice F10 and print screen, keep a
  // window responsive. Must be cheap.
  virtual void checkStop(Machine& machine) = 0;
  virtual void bell(Machine& machine) = 0;
};

}  // namespace kolven::platform
