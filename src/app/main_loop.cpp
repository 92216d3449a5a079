#include "app/main_loop.h"

#include <optional>
#include <string>

#include "app/menu.h"
#include "app/screen_frame.h"
#include "core/run_failure.h"
#include "run/generation_driver.h"

namespace kolven {

namespace {

void showMenuFrame(ProgramState& state) {
  drawScreenFrame();
  state.cursor = MenuCursor{};
}

// Acts on the key: the menu's own step, or the run it starts. This is the one
// place where a refused action or run becomes the entry line's message.
MenuNext actOnKey(ProgramState& state, platform::Key key, std::optional<std::string>& message) {
  MenuNext next = MenuNext::Refresh;
  try {
    next = handleMenuKey(state, key);
    if (next == MenuNext::StartRun) startRun(state.params, state.driver);
  } catch (const RunFailure& failure) {
    message = failure.message;
  }
  return next;
}

}  // namespace

void runProgram(ProgramState& state) {
  state.driver.verticalScale = 0.75f;
  showMenuFrame(state);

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
      switch (actOnKey(state, key, message)) {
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
          // However the run ended, the menu comes back on a fresh frame.
          showMenuFrame(state);
          refresh = true;
          break;
        case MenuNext::End:
          return;
      }
    }
  }
}

}  // namespace kolven
