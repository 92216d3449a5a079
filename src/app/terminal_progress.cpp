/*
 * Keeps one progress line on standard error up to date by overwriting it in place. figure() and
 * map() set the position and call draw(), which skips an unchanged line. drawn_ holds what is on
 * the terminal, so clear() and the destructor know how much to blank.
 */
#include "app/terminal_progress.h"

#include <algorithm>
#include <cstdio>

#include "platform/host_io.h"

namespace kolven {

namespace {

constexpr int kBarCells = 30;

}  // namespace

TerminalProgress::TerminalProgress(std::string label, int figures, bool wanted)
    : shown_(wanted && platform::standardErrorIsTerminal()), label_(std::move(label)), figures_(std::max(figures, 1)) {}

TerminalProgress::~TerminalProgress() { clear(); }

void TerminalProgress::figure(std::string_view kind) {
  ++figureIndex_;
  kind_ = kind;
  within_ = 0;
  draw();
}

void TerminalProgress::map(int i, int j, int pointsX, int pointsY) {
  // In double, as the product of two counts could overflow an int.
  const double all = double(pointsX) * pointsY;
  within_ = all > 0 ? double(i) * j / all : 1;
  draw();
}

void TerminalProgress::clear() {
  if (!shown_ || drawn_.empty()) return;
  std::fprintf(stderr, "\r%*s\r", int(drawn_.size()), "");
  std::fflush(stderr);
  drawn_.clear();
}

void TerminalProgress::draw() {
  if (!shown_) return;
  // With 4 figures, the second one half done gives (1 + 0.5) / 4 = 0.375: 11 of 30 cells and 37%.
  const double done = (figureIndex_ < 0 ? 0 : figureIndex_ + within_) / figures_;
  const int cells = int(done * kBarCells);
  std::string line = label_ + " [" + std::string(size_t(cells), '#') + std::string(size_t(kBarCells - cells), '.') +
                     "] " + std::to_string(int(done * 100)) + "% " + kind_;
  if (line == drawn_) return;
  // Blanks over the end of a longer line drawn before.
  const size_t width = std::max(line.size(), drawn_.size());
  std::fprintf(stderr, "\r%-*s", int(width), line.c_str());
  std::fflush(stderr);
  drawn_ = std::move(line);
}

}  // namespace kolven
