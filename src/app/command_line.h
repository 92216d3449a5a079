#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "core/figure_view.h"
#include "output/figure_picture.h"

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
  int scale = 2;      // the window's, or the overview picture's with --batch
  // Batch runs: the parameter files in order; none for the menu.
  std::vector<std::string> batchFiles;
  std::string outputDirectory;  // "" for the current directory
  std::string baseName;         // "" for the parameter file's
  bool svg = false, pdf = false, png = false;
  int pngLongSide = 0;             // pixels; 0: the page at dpi
  int dpi = kDefaultDpi;           // the PNGs' density
  std::string viewFile;            // the live view on this parameter file; "" for the menu
  std::string overviewFile;        // the overview as a page instead of the files: .png, .svg, .pdf or "-"
  std::string overviewScreenFile;  // the overview's screen as a PNG instead of the files
  bool copyLayout = false;
  // Menu items set after each parameter file is read, in order: "ITEM=VALUE".
  std::vector<std::string> settings;
  std::string savedParameterFile;  // --save-cfg: "" for none
  // The figures to make, in the run's order; empty for all four.
  std::vector<FigureKind> figures;
  bool trimExact = false;     // --trim exact: the wireframes' hidden lines trimmed to the outline in the files too
  bool picturesOnly = false;  // pictures without the line-data and plotting-parameter files
  bool quiet = false;         // nothing on standard output, no progress bar
  bool json = false;          // one JSON object per file on standard output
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
