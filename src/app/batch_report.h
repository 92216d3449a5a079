#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// What a batch call tells on standard output about each file it has made.
namespace kolven {

enum class MadeKind { LineData, PlotParameters, Picture, ParameterFile, Overview };

// "line-data", "plot-parameters", "picture", "parameter-file", "overview".
std::string_view madeKindName(MadeKind kind);
// The kind of a file a file-making run writes, by its name's extension.
MadeKind madeKindOf(std::string_view fileName);

// The line for a file made: its host path as a shell can use it, two blanks,
// and its line count ("out/RIDGE.XYA  10746 lines"), or its size for a file
// not counted in lines ("out/RIDGE.XYA.png  48213 bytes").
std::string madeLine(std::string_view path, std::optional<int64_t> lines, int64_t bytes);
// The same as one JSON object on one line:
// {"path":"out/RIDGE.XYA","kind":"line-data","lines":10746,"bytes":391112}
// ("lines":null for a file not counted in lines). A path that is not UTF-8 has
// each of its bytes from 0x80 written as \u0080 to \u00ff.
std::string madeJson(std::string_view path, MadeKind kind, std::optional<int64_t> lines, int64_t bytes);

enum class ReportForm { Lines, Json, Quiet };

// A file a batch call made, as its report names it.
struct MadeFile {
  std::string path;  // host path
  MadeKind kind;
  std::optional<int64_t> lines;  // none for a file not counted in lines
  int64_t bytes;
};

// Prints one line or object per file made, once it is under its name.
class BatchReport {
 public:
  explicit BatchReport(ReportForm form) : form_(form) {}
  // Called before a line is printed (the progress bar takes itself off).
  std::function<void()> beforeLine;
  // Called for each file made, whatever the form (a caller in the same
  // process, such as the Python module, collecting what a call made).
  std::function<void(const MadeFile&)> collect;
  void made(const std::string& hostPath, MadeKind kind, std::optional<int64_t> lines);

 private:
  ReportForm form_;
};

}  // namespace kolven
