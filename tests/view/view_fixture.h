#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "app/main_loop.h"
#include "app/program_state.h"
#include "platform/key_script.h"
#include "platform/machine.h"
#include "platform/scripted_presenter.h"
#include "platform/stop_signal.h"
#include "support/ridge_surface.h"
#include "support/scratch_directory.h"
#include "support/text_cells.h"

namespace kolven::testing {

// Counts the frames the view shows; with keysWaiting, every key of the script
// is already there when the view looks for more, as in a window that gets
// keys faster than it draws.
class FrameCountingKeys : public platform::ScriptedPresenter {
 public:
  bool keysWaiting = false;
  int frames = 0;

  std::optional<platform::Key> pollKey(platform::Machine& machine) override {
    if (!keysWaiting || keysLeft() == 0) return std::nullopt;
    return waitKey(machine);
  }
  void show(platform::Machine&) override { ++frames; }
};

// The data file of an n by n grid of ridge and hills 3 and 4 points apart.
inline std::string ridgeText(int n) {
  std::string bytes;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) bytes += std::to_string(ridgeHeight(i, j, n, 3, 4)) + " ";
    bytes += "\r\n";
  }
  return bytes;
}

// The program in a scratch directory holding V.CFG (a grid of n by n) and
// its data file, fed by a key script.
struct ViewFixture : ::testing::Test {
  ScratchDirectory scratch{"view"};
  CurrentDirectory inScratch{scratch.path()};
  platform::Machine machine;
  platform::ScopedMachine scoped{machine};
  FrameCountingKeys keys;
  ProgramState state;

  ViewFixture() {
    machine.presenter = &keys;
    machine.today = "2026-12-21";
    writeGrid(24, 30, 30, 8, "Y");
  }

  void writeGrid(int n, float azimuth, float elevation, float height, const char* hidden) {
    writeBytes(scratch.path() / "V.DAT", ridgeText(n));
    const std::string N = std::to_string(n);
    writeBytes(scratch.path() / "V.CFG", "\"V.DAT\",\"VIEW\"," + N + "," + N + ",1,1,\"N\",\"N\",-40," +
                                             number(height) + "," + number(azimuth) + "," + number(elevation) +
                                             ",.5,\"S\",\"" + hidden + "\"\r\n\"Y\",\"X\",1,1,0,0\r\n");
  }
  static std::string number(float v) {
    std::string s = std::to_string(v);
    return s;
  }

  // Opens the view on V.CFG as --view does and types the script; false when
  // the script ran out (as on F10), true when the program ended by item Q.
  bool runView(std::string_view script) {
    for (const platform::Key& k : platform::parseKeyScript(script)) keys.push(k);
    state.params.parameterFileName = "V.CFG";
    try {
      runProgram(state, StartScreen::ViewOfParameterFile);
      return true;
    } catch (const platform::StopSignal&) {
      return false;
    }
  }

  std::string row(int r) const { return screenRow(machine.text, r); }
};

}  // namespace kolven::testing
