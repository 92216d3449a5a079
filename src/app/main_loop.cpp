#include "app/main_loop.h"

#include <optional>
#include <string>

#include "app/menu.h"
#include "app/parameter_file.h"
#include "app/screen_frame.h"
#include "core/run_failure.h"
#include "core/setting_choices.h"
#include "run/generation_driver.h"
#include "view/live_view.h"

namespace kolven {

namespace {

void showMenuFrame(ProgramState& state) {
  drawScreenFrame();
  state.cursor = MenuCursor{};
}

// What the entry line says after a file-making run that went through.
std::optional<EntryLine> filesMadeNote(const ParameterSet& params) {
  if (runModeOf(params) == RunMode::Overview) return std::nullopt;
  return EntryLine{EntryLine::Kind::Note, "7 FILES MADE: " + params.outputBaseName + ".*"};
}

void openView(ProgramState& state) {
  applyRefreshDefaults(state.params);
  runLiveView(state.params, state.driver.verticalScale, state.viewPictures);
}

// Acts on the key: the menu's own step, or the run it starts. This is the one
// place where a refused action or run becomes the entry line's message; a run
// that went through leaves its note.
MenuNext actOnKey(ProgramState& state, platform::Key key, std::optional<EntryLine>& line) {
  MenuNext next = MenuNext::Refresh;
  try {
    state.entryNote.clear();
    next = handleMenuKey(state, key);
    if (!state.entryNote.empty()) line = EntryLine{EntryLine::Kind::Note, state.entryNote};
    if (next == MenuNext::StartRun) {
      startRun(state.params, state.driver);
      line = filesMadeNote(state.params);
    }
    if (next == MenuNext::OpenView) openView(state);
  } catch (const RunFailure& failure) {
    line = EntryLine{EntryLine::Kind::Failure, failure.message};
  }
  return next;
}

}  // namespace

void runProgram(ProgramState& state, StartScreen start) {
  state.driver.verticalScale = 0.75f;
  showMenuFrame(state);

  std::optional<EntryLine> line;
  if (start == StartScreen::View) {
    try {
      readParameterFile(state.params);
      openView(state);
    } catch (const RunFailure& failure) {
      line = EntryLine{EntryLine::Kind::Failure, failure.message};
    }
    showMenuFrame(state);
  }
  for (;;) {
    refreshMenu(state);
    for (bool refresh = false; !refresh;) {
      drawMenuItems(state);
      if (line) showEntryLine(*line);
      const platform::Key key = waitMenuKey();
      if (line) {
        clearEntryMessage();
        line.reset();
      }
      switch (actOnKey(state, key, line)) {
        case MenuNext::DrawItems:
          break;
        case MenuNext::Refresh:
          refresh = true;
          break;
        case MenuNext::StartRun:
        case MenuNext::OpenView:
          // However the run or the view ended, the menu comes back on a fresh frame.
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
