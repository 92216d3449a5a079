// The program's entry: options, the presenter, the machine, the main loop, and
// the dumps asked for when the program ends.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/batch_run.h"
#include "app/command_line.h"
#include "app/complaint.h"
#include "app/main_loop.h"
#include "app/program_state.h"
#include "platform/file_writer.h"
#include "platform/hard_copy.h"
#include "platform/host_io.h"
#include "platform/key_script.h"
#include "platform/machine.h"
#include "platform/png_writer.h"
#include "platform/process_start.h"
#include "platform/renderer.h"
#include "platform/screen_text.h"
#include "platform/scripted_presenter.h"
#include "platform/stop_signal.h"
#if KOLVEN_HAVE_WINDOW
#include "platform/window_presenter.h"
#endif

namespace {

using namespace kolven;

// Writes what the command line asked for ("-": standard output); false when a
// file could not be written.
bool writeDumps(const CommandLine& options, const platform::Machine& m, const platform::ScriptedPresenter* script) {
  // Starts true and is only ever set to false, so one failed file settles the result while the
  // dumps after it are still tried.
  bool ok = true;
  // Gets the outcome of a write that has already taken place, since the write call is evaluated as
  // its argument; here only a failure is reported and remembered.
  auto written = [&](const std::string& path, bool done) {
    if (done) return;
    complain("cannot write " + (path == "-" ? std::string("to standard output") : path));
    ok = false;
  };
  if (!options.screenTextFile.empty())
    written(options.screenTextFile, platform::writeHostFile(options.screenTextFile, platform::screenText(m.text)));
  if (!options.screenshotFile.empty())
    written(options.screenshotFile, platform::writePng(options.screenshotFile, platform::renderScreen(m)));
  // script is null unless the run is headless, so the bell log needs both a file name and a key
  // script.
  if (!options.bellLogFile.empty() && script) {
    std::string log;
    for (size_t keys : script->bells()) log += std::to_string(keys) + "\n";
    written(options.bellLogFile, platform::writeHostFile(options.bellLogFile, log));
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  platform::prepareProcess();
  CommandLine options;
  try {
    options = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const CommandLineError& e) {
    complain(e.message);
    // Status 2 means the program could not begin: a bad command line, an unusable key script or no
    // window. Status 1 means that work which had begun failed.
    return 2;
  }
  if (options.help) {
    std::fputs(usageText().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::fputs(versionText().c_str(), stdout);
    return 0;
  }

  auto m = std::make_unique<platform::Machine>();
  m->today = options.today.empty() ? platform::localDate() : options.today;
  // A batch run returns from inside this block, so it never reaches the presenter set-up or the
  // dumps below.
  if (!options.batchFiles.empty()) {
    // No window and no keys: the runs go on the machine in memory.
    platform::ScriptedPresenter noKeys;
    m->presenter = &noKeys;
    platform::ScopedMachine installed(*m);
    try {
      return runBatch(options, *m);
    } catch (const std::exception& e) {
      complain(e.what());
      return 1;
    }
  }

  std::unique_ptr<platform::Presenter> presenter;
  // Borrowed from presenter, which owns the object until main returns; writeDumps reads the bells
  // through it after the loop has ended.
  platform::ScriptedPresenter* script = nullptr;
  if (options.headless) {
    auto text = platform::readHostFile(options.keysFile);
    if (!text) {
      complain("cannot read the key script " + options.keysFile);
      return 2;
    }
    std::vector<platform::Key> keys;
    try {
      keys = platform::parseKeyScript(*text);
    } catch (const platform::KeyScriptError& e) {
      complain(e.message);
      return 2;
    }
    auto scripted = std::make_unique<platform::ScriptedPresenter>(std::move(keys));
    scripted->onPrintScreen = [](platform::Machine& m) { platform::takeHardCopy(m); };
    // Taken before the move below, which leaves scripted empty.
    script = scripted.get();
    presenter = std::move(scripted);
  } else {
#if KOLVEN_HAVE_WINDOW
    std::string why;
    presenter = platform::openWindowPresenter(options.scale, why);
    if (!presenter) {
      complain(why + "; run without one with --keys FILE");
      return 2;
    }
#else
    complain("built without a window; run with --keys FILE");
    return 2;
#endif
  }
  m->presenter = presenter.get();

  int status = 0;
  {
    // The inner block ends the installation and destroys the program state before the dumps, which
    // therefore get the machine as an argument.
    platform::ScopedMachine installed(*m);
    try {
      auto state = std::make_unique<ProgramState>();
      // The picture settings are stored twice: viewPictures goes to the live view, pictureFormats
      // and pictureOptions to the file-making run of item I.
      state->viewPictures = {pictureFormats(options), pictureOptions(options)};
      state->pictureFormats = pictureFormats(options);
      state->trim = options.trimExact ? Trim::Exact : Trim::File;
      state->pictureOptions = pictureOptions(options);
      StartScreen start = StartScreen::Menu;
      // A grid is passed on as the data file and gets start values in runProgram; another file is
      // taken as a parameter file, which runProgram reads itself.
      if (!options.viewFile.empty() && isGridInput(options.viewFile)) {
        state->params.dataFileName = options.viewFile;
        start = StartScreen::ViewOfGrid;
      } else if (!options.viewFile.empty()) {
        state->params.parameterFileName = nameOnDisk(options.viewFile);
        start = StartScreen::ViewOfParameterFile;
      }
      runProgram(*state, start);
    } catch (const platform::StopSignal&) {
      // F10, a closed window or the end of the key script: the screen stays as it is.
    } catch (const std::exception& e) {
      // The failure is kept as a status instead of returning, so the dumps still show the screen
      // as it stood.
      complain(e.what());
      status = 1;
    }
  }
  if (!writeDumps(options, *m, script)) status = 1;
  // presenter is declared after m and so destroyed before it; clearing the pointer keeps the
  // machine from holding a dead one.
  m->presenter = nullptr;
  return status;
}
