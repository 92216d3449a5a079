#pragma once
#include <string>
#include <string_view>

namespace kolven {

// The bar a batch run draws on standard error while it makes the hidden-line
// maps and the figures; nothing when standard error is not a terminal.
class TerminalProgress {
 public:
  // For a run of that many figures; shown only when wanted and standard
  // error is a terminal.
  TerminalProgress(std::string label, int figures, bool wanted = true);
  ~TerminalProgress();
  TerminalProgress(const TerminalProgress&) = delete;
  TerminalProgress& operator=(const TerminalProgress&) = delete;

  // A file-making figure starts, named as the line-data files' kinds are.
  void figure(std::string_view kind);
  // The hidden-line map of the figure has come to i times j of its points.
  void map(int i, int j, int pointsX, int pointsY);
  // Takes the bar off the line, so that a line on standard output reads whole;
  // the next report draws it again.
  void clear();

 private:
  void draw();

  bool shown_;
  std::string label_;
  std::string kind_;
  int figures_;
  int figureIndex_ = -1;
  double within_ = 0;  // of the current figure
  std::string drawn_;
};

}  // namespace kolven
