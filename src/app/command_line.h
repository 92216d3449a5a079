#pragma once
#include <string>
#include <string_view>
#include <vector>

// The options of the program's command line. They serve testing, automation and
// the window; the program behaves the same under all of them.
namespace kolven {

struct CommandLine {
  bool headless = false;
  std::string keysFile;        // with headless: the key script, "-" for standard input
  std::string screenTextFile;  // "" when not asked for
  std::string screenshotFile;
  std::string bellLogFile;
  std::string today;  // yyyy-mm-dd; "" for the system clock
  int scale = 2;
  bool help = false;
  bool version = false;
};

struct CommandLineError {
  std::string message;  // one line
};

// The arguments after the program name. Throws CommandLineError.
CommandLine parseCommandLine(const std::vector<std::string>& args);
// A real calendar date written yyyy-mm-dd.
bool isCalendarDate(std::string_view text);
std::string usageText();
std::string versionText();

}  // namespace kolven
