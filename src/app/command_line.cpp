#include "app/command_line.h"

#include <charconv>

namespace kolven {

namespace {

constexpr int kLargestScale = 8;

bool allDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

int number(std::string_view s) {
  int value = 0;
  std::from_chars(s.data(), s.data() + s.size(), value);
  return value;
}

}  // namespace

bool isCalendarDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  std::string_view y = text.substr(0, 4), m = text.substr(5, 2), d = text.substr(8, 2);
  if (!allDigits(y) || !allDigits(m) || !allDigits(d)) return false;
  int year = number(y), month = number(m), day = number(d);
  if (month < 1 || month > 12 || day < 1) return false;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

CommandLine parseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    std::string_view name = arg, value;
    bool inlineValue = false;
    if (arg.starts_with("--")) {
      if (auto eq = arg.find('='); eq != std::string_view::npos) {
        name = arg.substr(0, eq);
        value = arg.substr(eq + 1);
        inlineValue = true;
      }
    }
    auto takeValue = [&]() -> std::string {
      if (inlineValue) return std::string(value);
      if (i + 1 >= args.size()) throw CommandLineError{"option " + std::string(name) + " needs a value"};
      return args[++i];
    };
    auto noValue = [&] {
      if (inlineValue) throw CommandLineError{"option " + std::string(name) + " takes no value"};
    };

    if (name == "--keys") {
      line.headless = true;
      line.keysFile = takeValue();
      if (line.keysFile.empty()) throw CommandLineError{"option --keys needs a file name"};
    } else if (name == "--screen-text") {
      line.screenTextFile = takeValue();
    } else if (name == "--screenshot") {
      line.screenshotFile = takeValue();
    } else if (name == "--bell-log") {
      line.bellLogFile = takeValue();
    } else if (name == "--today") {
      line.today = takeValue();
      if (!isCalendarDate(line.today)) throw CommandLineError{"--today wants a date as YYYY-MM-DD: " + line.today};
    } else if (name == "--scale") {
      std::string s = takeValue();
      if (!allDigits(s) || s.size() > 2 || number(s) < 1 || number(s) > kLargestScale)
        throw CommandLineError{"--scale wants a whole number from 1 to " + std::to_string(kLargestScale) + ": " + s};
      line.scale = number(s);
    } else if (name == "--help" || name == "-h") {
      noValue();
      line.help = true;
    } else if (name == "--version") {
      noValue();
      line.version = true;
    } else if (arg.starts_with("-") && arg != "-") {
      throw CommandLineError{"unknown option " + std::string(name) + " (see --help)"};
    } else {
      throw CommandLineError{"unexpected argument " + std::string(arg) + " (see --help)"};
    }
  }
  return line;
}

std::string usageText() {
  return "Usage: kolven [OPTION]...\n"
         "Wireframe views and contour maps of a grid of measured values, with the\n"
         "line-data and plotting-parameter files for them. With no option the\n"
         "program runs in a window.\n"
         "\n"
         "  --keys FILE          run without a window, typing the keys of a key script\n"
         "                       (\"-\" reads it from standard input); when the script\n"
         "                       runs out the program ends as on F10\n"
         "  --screen-text FILE   at the end, write the text on the screen as UTF-8\n"
         "  --screenshot FILE    at the end, write the screen as a 640x400 PNG\n"
         "  --today YYYY-MM-DD   the date the clock gives\n"
         "  --bell-log FILE      with --keys: one line per bell, the number of script\n"
         "                       keys read before it\n"
         "  --scale N            window scale factor, 1 to 8 (default 2)\n"
         "  --help               show this text\n"
         "  --version            show the version\n"
         "\n"
         "Key scripts: characters type themselves, line breaks are ignored, and\n"
         "{Enter} {Up} {Down} {Left} {Right} {PgUp} {PgDn} {F10} {PrtSc} {Backspace}\n"
         "{Esc} are keys; {{} types \"{\" and {}} types \"}\".\n"
         "In the window F10 ends the program, PrtSc or F12 writes a hard copy of the\n"
         "screen as a PNG in the current directory.\n";
}

std::string versionText() { return "KOLVEN 2.1\n"; }

}  // namespace kolven
