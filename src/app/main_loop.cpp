#include "app/main_loop.h"

#include "app/menu.h"
#include "core/run_failure.h"
#include "app/screen_frame.h"
#include "run/generation_driver.h"

namespace kolven {

namespace {

std::optional<std::string> runOnce(ProgramState& state) {
  std::optional<std::string> message;
  try {
    message = startRun(state.params, state.driver);
  } catch (const RunFailure& failure) {
    message = failure.message;
  }
  drawScreenFrame();
  state.cursor = MenuCursor{};
  state.previousCursor = state.cursor;
  return message;
}

}  // namespace

void runProgram(ProgramState& state) {
  state.driver.verticalScale = 0.75f;
  drawScreenFrame();
  state.cursor = MenuCursor{};
  state.previousCursor = state.cursor;

  std::optional<std::string> message;
  for (;;) {
    refreshMenu(state);
    bool draw = true;
    for (bool refresh = false; !refresh;) {
      if (draw) drawMenuItems(state);
      if (message) showEntryMessage(*message);
      const platform::Key key = waitMenuKey();
      if (message) {
        clearEntryMessage();
        message.reset();
      }
      MenuOutcome outcome = handleMenuKey(state, key);
      message = std::move(outcome.message);
      switch (outcome.next) {
        case MenuNext::DrawItems:
          draw = true;
          break;
        case MenuNext::WaitKey:
          draw = false;
          break;
        case MenuNext::Refresh:
          refresh = true;
          break;
        case MenuNext::StartRun:
          message = runOnce(state);
          refresh = true;
          break;
        case MenuNext::End:
          return;
      }
    }
  }
}

}  // namespace kolven
