#pragma once

namespace kolven {

// The "ANALYSIS" bar at the right edge while the hidden-line map is computed.
struct ProgressDisplay {
  static void show();
  // Fills the bar to floor((i * j) / (Nx * Ny) * 325) below y = 23.
  static void advance(int i, int j, int pointsX, int pointsY);
};

// Whether the overview is drawn again in the taller copy layout, to be copied
// with the print-screen key.
enum class CopyMode { Off, On };

// The prompt an answer is typed after.
inline constexpr const char* kAnswerPrompt = "? ";

// The texts of the copy pause and of the copy question, up to their prompt.
void showCopyPause();
void showCopyQuestion();

// After an overview: the copy pause (in copy mode) and the question
// "COPY(Y/N) N"; On when the answer is Y.
CopyMode endOfRunDialogue(CopyMode copyMode);

}  // namespace kolven
