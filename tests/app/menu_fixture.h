#pragma once
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/main_loop.h"
#include "app/program_state.h"
#include "platform/key_script.h"
#include "platform/machine.h"
#include "platform/screen_text.h"
#include "platform/scripted_presenter.h"
#include "platform/stop_signal.h"
#include "support/text_cells.h"

namespace kolven::testing {

// The program on an installed machine, fed by a key script.
struct MenuFixture : ::testing::Test {
  platform::Machine machine;
  platform::ScopedMachine scoped{machine};
  platform::ScriptedPresenter keys;
  ProgramState state;

  MenuFixture() {
    machine.presenter = &keys;
    machine.today = "2026-12-20";
  }

  void type(std::string_view script) {
    for (const platform::Key& k : platform::parseKeyScript(script)) keys.push(k);
  }

  // Runs the program on the script; true when it ended by item Q, false when
  // the script ran out (as on F10).
  bool run(std::string_view script) {
    type(script);
    try {
      runProgram(state);
      return true;
    } catch (const platform::StopSignal&) {
      return false;
    }
  }

  std::string row(int r) const { return screenRow(machine.text, r); }
  std::string cells(int r, int column, int count) const { return cellText(machine.text, r, column, count); }

  size_t bellCount() const { return keys.bells().size(); }
};

}  // namespace kolven::testing
