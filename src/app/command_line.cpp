/*
 * Turns the argument list into a CommandLine or throws CommandLineError with a one-line message.
 * The options are declared once, in describe, bound by reference to a CommandLine and a figure
 * list that the caller owns and must keep alive while CLI11 parses. CLI11 applies the checks on
 * single values and the pairs that need or exclude each other; parseCommandLine then turns down
 * leftovers and tests the rules that span several fields. The help is built from the same
 * declarations, so it lists the options the parser takes.
 */
#include "app/command_line.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <string_view>

#include "app/command_settings.h"
#include "core/record_form.h"
#include "core/text_case.h"
#include "platform/host_io.h"
#include "run/figure_table.h"

namespace kolven {

namespace {

// The limits in this block are also spelt out in help texts below, such as "1 to 8" and "50 to
// 600"; change both together.
constexpr int kLargestScale = 8;
// Below this a caption no longer reads; above it the picture's pixels take
// hundreds of megabytes.
constexpr int kSmallestPngSide = 400, kLargestPngSide = 8000;
constexpr int kSmallestDpi = 50, kLargestDpi = 600;

// Signs, blanks and the empty string all fail here, which is what lets number() do without checks
// of its own.
bool allDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Expects text that passed allDigits and is short enough for unsigned; a longer one would wrap
// round silently.
unsigned number(std::string_view s) {
  unsigned value = 0;
  for (char c : s) value = value * 10 + unsigned(c - '0');
  return value;
}

// A whole number from lo to hi written in at most maxDigits digits (so the
// value cannot overflow).
CLI::Validator wholeNumberFrom(unsigned lo, unsigned hi, size_t maxDigits) {
  // CLI11 takes an empty string from a validator as acceptance and any other text as the error
  // message.
  return CLI::Validator(
      [=](std::string& s) {
        // The order of the tests matters: digits and length are settled before number() runs. With
        // a limit of 2 digits "08" passes as 8, but "008" is refused for its length. maxDigits
        // must leave room for all the digits of hi.
        if (allDigits(s) && s.size() <= maxDigits && number(s) >= lo && number(s) <= hi) return std::string();
        return "wants a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) + ": " + s;
      },
      "");
}

// "D,GC" as the figures in the run's order; throws CommandLineError.
std::vector<FigureKind> figuresOf(const std::string& list) {
  // One mark per entry of the figure table, so a code given twice counts once and the result
  // follows the table's order, not the typed one.
  std::vector<bool> chosen(kFileFigures.size(), false);
  size_t start = 0;
  for (;;) {
    const size_t comma = list.find(',', start);
    // For the last code comma is npos, and comma - start is then still a huge count, which substr
    // cuts to the rest of the list.
    const std::string code = upperCase(trimBlanks(std::string_view(list).substr(start, comma - start)));
    const auto known =
        std::find_if(kFileFigures.begin(), kFileFigures.end(), [&](const FigurePlan& f) { return f.code == code; });
    if (known == kFileFigures.end())
      throw CommandLineError{"--figures takes D, C, DC and GC separated by commas: " + list + " (see --help)"};
    chosen[size_t(known - kFileFigures.begin())] = true;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  std::vector<FigureKind> figures;
  for (size_t k = 0; k < chosen.size(); ++k)
    if (chosen[k]) figures.push_back(kFileFigures[k].kind);
  return figures;
}

// Library messages can span lines; ours are one.
std::string oneLine(std::string text) {
  // Breaks become blanks first, so the loop after this one also strips those that stood at the end
  // of the message.
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The options, bound to the fields of `line`.
void describe(CLI::App& app, CommandLine& line, std::string& figureList) {
  // Takes away CLI11's own help flag, which would end the parse by an exception. The --help
  // declared further down is a plain flag that only sets line.help.
  app.set_help_flag();
  // Arguments no option claims are collected instead of refused by CLI11; parseCommandLine words
  // the errors for them.
  app.allow_extras();
  // Defaults are copied into an option when it is added, so this has to come before the first
  // add_option. A repeated option then keeps its last value, except where TakeAll is set below.
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  app.add_option("--keys", line.keysFile, "no window: type the keys of a key script (\"-\" for standard input)")
      ->type_name("FILE")
      ->check(CLI::Validator(
          [](std::string& name) { return name.empty() ? std::string("needs a file name") : std::string(); }, ""));
  // Refused at once rather than found out when the program ends.
  const CLI::Validator dumpTarget([](std::string& path) { return platform::dumpTargetRefusal(path); }, "");
  app.add_option("--screen-text", line.screenTextFile, "at the end, write the text on the screen as UTF-8")
      ->type_name("FILE")
      ->check(dumpTarget);
  app.add_option("--screenshot", line.screenshotFile, "at the end, write the screen as a 640x400 PNG")
      ->type_name("FILE")
      ->check(dumpTarget);
  app.add_option("--today", line.today, "the date the clock gives")
      ->type_name("YYYY-MM-DD")
      ->check(CLI::Validator(
          [](std::string& date) {
            return isCalendarDate(date) ? std::string() : "wants a date as YYYY-MM-DD: " + date;
          },
          ""));
  app.add_option("--bell-log", line.bellLogFile, "with --keys: one line per bell, the keys read before it")
      ->type_name("FILE")
      ->check(dumpTarget);
  app.add_option("--scale", line.scale, "window (or overview picture) scale, 1 to 8 (default 2)")
      ->type_name("N")
      ->check(wholeNumberFrom(1, kLargestScale, 2));
  // Takes every name that follows, and a second --batch adds to the list instead of replacing it.
  // The pointer is kept because later options name it in needs and excludes.
  CLI::Option* batch =
      app.add_option("--batch", line.batchFiles, "no window, no menu: the file-making run of each parameter file")
          ->type_name("CFG...")
          ->expected(1, -1)
          ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  // Makes CLI11 refuse the option when --batch is absent, and hands the option back so that
  // further calls can be chained.
  auto batchOnly = [&](CLI::Option* option) {
    option->needs(batch);
    return option;
  };
  batchOnly(app.add_option("--outdir", line.outputDirectory, "with --batch: make the files in DIR")->type_name("DIR"));
  batchOnly(app.add_option("--base", line.baseName, "with --batch: the base name of the files instead of the file's")
                ->type_name("NAME"));
  // The three picture flags are not tied to --batch, since --view uses them as well.
  CLI::Option* svg =
      app.add_flag("--svg", line.svg, "each figure of a file-making run also as SVG; with --view: S writes SVG");
  CLI::Option* pdf =
      app.add_flag("--pdf", line.pdf, "each figure of a file-making run also as PDF; with --view: S writes PDF");
  CLI::Option* png =
      app.add_flag("--png", line.png, "each figure of a file-making run also as PNG; with --view: S writes PNG");
  app.add_option("--view", line.viewFile, "open the live view on a parameter file")->type_name("CFG")->excludes(batch);
  app.add_option("--png-size", line.pngLongSide, "PNG pictures: their long side in pixels (default: the page at --dpi)")
      ->type_name("N")
      ->check(wholeNumberFrom(kSmallestPngSide, kLargestPngSide, 4));
  app.add_option("--dpi", line.dpi, "PNG pictures: the density they are drawn at and carry, 50 to 600 (default 150)")
      ->type_name("N")
      ->check(wholeNumberFrom(kSmallestDpi, kLargestDpi, 3));
  CLI::Option* overview =
      batchOnly(app.add_option("--overview", line.overviewFile,
                               "with --batch: only the overview, as a page of its six figures (.png, .svg, .pdf; "
                               "\"-\" for a PNG on standard output)")
                    ->type_name("FILE")
                    ->check(CLI::Validator(
                        [](std::string& name) {
                          // The check looks at the name alone; nothing is opened here, so a file
                          // that cannot be written shows up only in the run.
                          if (name == "-" || pictureFormatOf(name)) return std::string();
                          return "wants a name ending in .png, .svg or .pdf, or \"-\": " + name;
                        },
                        "")));
  CLI::Option* overviewScreen =
      batchOnly(app.add_option("--overview-screen", line.overviewScreenFile,
                               "with --batch: only the overview, as a PNG of the screen at --scale")
                    ->type_name("FILE.png")
                    ->check(CLI::Validator(
                        [](std::string& name) {
                          if (name == "-" || pictureFormatOf(name) == PictureFormat::Png) return std::string();
                          return "wants a name ending in .png, or \"-\": " + name;
                        },
                        "")));
  // Excluding by name works only for options already added, so --outdir and --base must be
  // declared above this loop.
  for (CLI::Option* only : {overview, overviewScreen})
    only->excludes(svg)->excludes(pdf)->excludes(png)->excludes("--outdir")->excludes("--base");
  // One call is enough for both: CLI11 records an exclusion on either option.
  overview->excludes(overviewScreen);
  app.add_flag("--copy-layout", line.copyLayout, "with --overview-screen: the taller copy layout")
      ->needs(overviewScreen);
  batchOnly(app.add_option("--set", line.settings,
                           "with --batch: set a menu item after the parameter file is read, by its key or name")
                ->type_name("ITEM=VALUE")
                ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
                ->check(CLI::Validator(
                    [](std::string& text) {
                      // Parsed here only to find mistakes early; the result is dropped and the
                      // text is kept as typed, to be parsed again when it is applied. The
                      // exception is turned into a returned message, the way a validator reports.
                      try {
                        parseCommandSetting(text);
                      } catch (const CommandLineError& e) {
                        return e.message;
                      }
                      return std::string();
                    },
                    "")));
  batchOnly(app.add_option("--save-cfg", line.savedParameterFile,
                           "with --batch: write the parameter file of the settings the run used")
                ->type_name("FILE"));
  batchOnly(app.add_option("--figures", figureList, "with --batch: only these figures and their files (default all)")
                ->type_name("D,C,DC,GC"))
      ->excludes(overview);
  // The check below runs before this function, so only "exact" reaches it and the comparison then
  // yields true.
  app.add_option_function<std::string>(
         "--trim", [&line](const std::string& how) { line.trimExact = how == "exact"; },
         "exact: the wireframes' hidden lines trimmed to the outline in the line-data files too")
      ->type_name("exact")
      ->check(
          CLI::Validator([](std::string& how) { return how == "exact" ? std::string() : "wants exact: " + how; }, ""));
  batchOnly(app.add_flag("--pictures-only", line.picturesOnly,
                         "with --batch: the pictures asked for, no line-data or plotting-parameter files"))
      ->excludes(overview);
  CLI::Option* quiet = batchOnly(app.add_flag("--quiet", line.quiet, "with --batch: print nothing but errors"));
  batchOnly(app.add_flag("--json", line.json, "with --batch: one JSON object per file written"))->excludes(quiet);
  // These too are looked up by name and must have been added before.
  for (const char* screenOption : {"--keys", "--screen-text", "--screenshot", "--bell-log"})
    batch->excludes(screenOption);
  // Without flag override a form such as --help=false is an error and cannot switch the flag off.
  app.add_flag("-h,--help", line.help, "show this text")->disable_flag_override();
  app.add_flag("--version", line.version, "show the version")->disable_flag_override();
  // The help shows each option with its value only; what goes with what is in the texts.
  for (CLI::Option* option : app.get_options())
    option->option_text(option->get_type_name().empty() ? " " : option->get_type_name());
  app.get_formatter()->column_width(24);
  std::string names;
  for (const std::string& name : commandSettingNames()) {
    // The start of the last line of names so far: 0 while there is no line break, else the place
    // after the latest one.
    const size_t lineStart = names.rfind('\n') == std::string::npos ? 0 : names.rfind('\n') + 1;
    // Wraps the list at 78 columns, the 2 standing for the comma and blank before the name. On a
    // line of 70 characters a name of 6 still fits (78), while one of 7 would make 79 and goes to
    // a new line, indented by two blanks.
    names += (names.size() - lineStart + name.size() + 2 > 78 ? ",\n  " : names.empty() ? "  " : ", ") + name;
  }
  app.footer(
      "Items for --set (key or name, letters in any case), each value taken as the\n"
      "menu takes it:\n" +
      names +
      "\n\n"
      "When a key script runs out the program ends as on F10.\n"
      "A FILE of \"-\" is standard input for --keys, standard output for the others.\n"
      "Key scripts: characters type themselves, line breaks are ignored, and\n"
      "{Enter} {Up} {Down} {Left} {Right} {PgUp} {PgDn} {Home} {F10} {PrtSc}\n"
      "{Backspace} {Esc} are keys, {S-Up} {S-Down} {S-Left} {S-Right} with Shift;\n"
      "{{} types \"{\" and {}} types \"}\".\n"
      "In the window F10 ends the program, PrtSc or F12 writes a hard copy of the\n"
      "screen as a PNG in the current directory.\n"
      "\n"
      "Exit status: 0 done (the menu ended, every batch run went through); 1 a batch\n"
      "run refused (its message on standard error; the other runs still go), a dump\n"
      "that could not be written, or an unexpected error; 2 bad arguments, an\n"
      "unreadable key script, no display for the window, or batch runs that would\n"
      "write one file twice (nothing is written then).\n"
      "\n"
      "Examples:\n"
      "  kolven --batch examples/RIDGE.CFG --outdir out --png\n"
      "  for a in 0 30 60; do kolven --batch RIDGE.CFG --set azimuth=$a --base R$a; done\n"
      "  kolven --batch SURFACE.DAT --set nx=64 --set ny=48 --figures D,GC --json");
}

constexpr const char* kDescription =
    "Wireframe views and contour maps of a grid of measured values, with the\n"
    "line-data and plotting-parameter files for them. With no option the\n"
    "program runs in a window.";

}  // namespace

bool isCalendarDate(std::string_view text) {
  // The length is tested first, so the fixed positions read here and in the next line exist.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  std::string_view y = text.substr(0, 4), m = text.substr(5, 2), d = text.substr(8, 2);
  if (!allDigits(y) || !allDigits(m) || !allDigits(d)) return false;
  using namespace std::chrono;
  // ok() knows the length of each month and leap years: 2024-02-29 passes, 2023-02-29 does not.
  return year_month_day{year(int(number(y))), month(number(m)), day(number(d))}.ok();
}

CommandLine parseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  std::string figureList;
  CLI::App app(kDescription, "kolven");
  describe(app, line, figureList);
  // CLI11 reads its arguments from the back.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::ParseError& e) {
    // The message of a ParseError may hold line breaks, while a CommandLineError here is one line.
    throw CommandLineError{oneLine(e.what()) + " (see --help)"};
  }
  for (const std::string& extra : app.remaining()) {
    // Only the part before "=" is named, so --foo=3 is reported as --foo. A lone "-" is not an
    // option and falls through to the next message.
    if (extra.starts_with("-") && extra != "-")
      throw CommandLineError{"unknown option " + extra.substr(0, extra.find('=')) + " (see --help)"};
    throw CommandLineError{"unexpected argument " + extra + " (see --help)"};
  }
  // A key script is what makes a run headless here; --batch does not set this field.
  line.headless = !line.keysFile.empty();
  // Asks whether the option was given, not whether its text is empty, so an empty list is still
  // examined by figuresOf. Without the option figures stays empty, which a batch run reads as all
  // of them.
  if (app.count("--figures") > 0) line.figures = figuresOf(figureList);
  // As typed at item 3.
  if (!line.baseName.empty() && !storableText(line.baseName))
    throw CommandLineError{"--base: a name without a double quote (see --help)"};
  // A size with no PNG to give it to is a mistake.
  const bool pngOverview = !line.overviewFile.empty() &&
                           (line.overviewFile == "-" || pictureFormatOf(line.overviewFile) == PictureFormat::Png);
  // Only an explicit --png-size is tested. A --dpi without any PNG passes.
  if (app.count("--png-size") > 0 && !line.png && !pngOverview)
    throw CommandLineError{"--png-size requires --png or a PNG --overview (see --help)"};
  // One name for the files of several runs would have each run replace the last one's.
  if (line.batchFiles.size() > 1 &&
      (!line.baseName.empty() || !line.overviewFile.empty() || !line.overviewScreenFile.empty()))
    throw CommandLineError{"--base and --overview take one parameter file (see --help)"};
  if (line.batchFiles.size() > 1 && !line.savedParameterFile.empty())
    throw CommandLineError{"--save-cfg takes one parameter file (see --help)"};
  // With no format chosen such a run would have no files to write at all.
  if (line.picturesOnly && !line.svg && !line.pdf && !line.png)
    throw CommandLineError{"--pictures-only wants --svg, --pdf or --png (see --help)"};
  return line;
}

std::string usageText() {
  // This CommandLine and figure list are only there to give describe something to bind to; nothing
  // is parsed into them.
  CommandLine line;
  std::string figureList;
  CLI::App app(kDescription, "kolven");
  describe(app, line, figureList);
  return app.help();
}

std::string versionText() { return "KOLVEN 2.1\n"; }

}  // namespace kolven
