#pragma once
#include <cstdint>
#include <string_view>

#include "output/plot_window.h"
#include "platform/commit_queue.h"

namespace kolven {

constexpr int64_t kPlotikFileLines = 444;

// Writes the 444-line Plotik parameter file for a finished line-data file.
// Throws RunFailure("CANNOT WRITE name") when it cannot be written. With
// commits, its commit is queued there after the ones before it.
void writePlotikParameters(std::string_view fileName, std::string_view dataFileName, int64_t lineCount,
                           const PlotWindow& window, platform::CommitQueue* commits = nullptr);

}  // namespace kolven
