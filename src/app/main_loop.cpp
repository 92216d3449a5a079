#include "app/main_loop.h"

#include <optional>
#include <string>

#include "app/figure_pictures.h"
#include "app/grid_start_values.h"
#include "app/menu.h"
#include "app/parameter_file.h"
#include "app/screen_frame.h"
#include "core/failure_messages.h"
#include "core/run_failure.h"
#include "core/setting_choices.h"
#include "data/grid_file.h"
#include "platform/machine.h"
#include "run/generation_driver.h"
#include "view/live_view.h"

namespace kolven {

namespace {

void showMenuFrame(ProgramState& state) {
  drawScreenFrame();
  state.cursor = MenuCursor{};
}

// What the entry line says after a file-making run that went through.
std::optional<EntryLine> filesMadeNote(const ParameterSet& params, size_t pictures) {
  if (runModeOf(params) == RunMode::Overview) return std::nullopt;
  const std::string made =
      pictures == 0 ? "7 FILES MADE: " : "7 FILES, " + std::to_string(pictures) + " PICTURES MADE: ";
  return EntryLine{EntryLine::Kind::Note, made + params.outputBaseName + ".*"};
}

// The run of item I; a file-making one also writes the pictures asked for on
// the command line. Returns the number of pictures made.
size_t runWithPictures(ProgramState& state) {
  RunOutputs outputs;
  outputs.trim = state.trim;
  if (state.pictureFormats.empty() || runModeOf(state.params) == RunMode::Overview) {
    startRun(state.params, state.lastRun, {}, outputs);
    return 0;
  }
  FigurePictures pictures(state.pictureFormats, state.pictureOptions, state.params);
  size_t made = 0;
  RunReports reports;
  reports.figureStarts = [&](FigureKind kind) { pictures.figureStarts(kind); };
  reports.figureEnds = [&](const std::string& name) { return pictures.figureEnds(name); };
  reports.fileWritten = [&](const std::string&, int64_t lines) { made += lines == kNoLines ? 1 : 0; };
  outputs.figureSinks.push_back(&pictures);
  outputs.exactForOthersBelow = figurePixels(state.pictureFormats, state.pictureOptions);
  startRun(state.params, state.lastRun, reports, outputs);
  return made;
}

void openView(ProgramState& state) {
  applyRefreshDefaults(state.params);
  runLiveView(state.params, state.lastRun.verticalScale, state.viewPictures);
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
      const size_t pictures = runWithPictures(state);
      line = filesMadeNote(state.params, pictures);
    }
    if (next == MenuNext::OpenView) openView(state);
  } catch (const RunFailure& failure) {
    line = EntryLine{EntryLine::Kind::Failure, failure.message};
  }
  return next;
}

}  // namespace

void runProgram(ProgramState& state, StartScreen start) {
  state.lastRun.verticalScale = 0.75f;
  showMenuFrame(state);

  std::optional<EntryLine> line;
  if (start != StartScreen::Menu) {
    try {
      if (start == StartScreen::ViewOfGrid) {
        const std::string grid = state.params.dataFileName;
        gridStartValues(grid, state.params);
        takeGridShape(state.params);
        applyRefreshDefaults(state.params);
        fitViewToHeights(state.params, true, true);
      } else {
        readParameterFile(state.params);
      }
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
      platform::Key key;
      {
        // A hard copy that cannot be written while the menu waits says so there.
        platform::Machine& m = platform::machine();
        m.hardCopyRefused = [&] {
          line = EntryLine{EntryLine::Kind::Failure, failure(Failure::HardCopyNotWritten).message};
          showEntryLine(*line);
        };
        struct Unhook {
          platform::Machine& m;
          ~Unhook() { m.hardCopyRefused = nullptr; }
        } unhook{m};
        key = waitMenuKey();
      }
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
