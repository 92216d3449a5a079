#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/figure_sink.h"
#include "core/parameter_set.h"
#include "core/real_range.h"
#include "output/plot_window.h"
#include "output/point_lines.h"
#include "platform/commit_queue.h"
#include "platform/file_writer.h"

namespace kolven {

// The writer of one line-data file: three header lines, then two-point
// polylines, one point per line, an empty line after each.
class LineDataFile {
 public:
  // Forms the name (base name + extension) and starts the file; a file of that
  // name is replaced only when close() finds the new one complete. Throws
  // RunFailure("CANNOT WRITE name") when it cannot be started.
  void create(std::string_view baseName, std::string_view extension);
  // Writes the three header lines and sets lineCount to 0.
  void writeHeader(std::string_view rangeLine, std::string_view xLabel, std::string_view yLabel);
  // Appends finished point lines. This and the header throw RunFailure for a
  // number that is not finite: no file holds one.
  void append(const PointLines& lines);
  // Puts the finished file under its name; throws RunFailure when anything
  // could not be written, and the file that had the name stays.
  void close();
  // The same, with the commit queued after the ones handed to commits before;
  // throws RunFailure at once only when the file could not be written whole.
  void closeInto(platform::CommitQueue& commits);
  // On a stop (F10): the lines written so far go under the name, as a file
  // closed early. Without close() or this, an unfinished file is dropped.
  void keepWrittenLines();

  const std::string& name() const { return name_; }
  // Lines after the header; wider than 16 bits (a 100 by 100 wireframe has 59400).
  int64_t lineCount() const { return lineCount_; }

 private:
  void checkWritten();

  platform::FileWriter writer_;
  std::string name_;
  int64_t lineCount_ = 0;
};

// A line-data file as a sink: the point lines of each strip formed on the
// workers (in real units for a figure that has them), appended in order.
class LineDataSink final : public SegmentSink {
 public:
  explicit LineDataSink(LineDataFile& file) : file_(file) {}

  void start(const FigureStart& figure) override;
  void form(int slot, std::span<const FigureSegment> strip) override;
  void take(int slot, std::span<const FigureSegment> strip) override;

 private:
  LineDataFile& file_;
  const RealAxes* axes_ = nullptr;
  std::vector<PointLines> lines_;
};

// " xmin=-42,xmax=42,ymin=-42,ymax=42" for the kinds "D", "C" and "DC".
std::string plotRangeLine(const PlotWindow& window);
// " xmin= 0,xmax= 63, ymin= 0,ymax= 63" in real values for the kind "GC".
std::string realRangeLine(const ParameterSet& params);

}  // namespace kolven
