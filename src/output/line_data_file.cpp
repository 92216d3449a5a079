#include "output/line_data_file.h"

#include "core/failure_messages.h"
#include "core/text_line.h"
#include "output/point_lines.h"

namespace kolven {

void LineDataFile::create(std::string_view baseName, std::string_view extension) {
  name_.assign(baseName);
  name_.append(extension);
  lineCount_ = 0;
  if (!writer_.create(name_)) throw failure(Failure::CannotWrite, {name_});
  // Tens of megabytes at a time: the system's copy of them runs beside the figure.
  writer_.writeOnOwnThread();
}

void LineDataFile::checkWritten() {
  if (writer_.failed()) throw failure(Failure::CannotWrite, {name_});
}

void LineDataFile::writeHeader(std::string_view rangeLine, std::string_view xLabel, std::string_view yLabel) {
  // A range line holds an upper-case N only in "INF" or "NAN".
  if (rangeLine.find('N') != std::string_view::npos) throw failure(Failure::NumberOutOfRangeIn, {name_});
  writer_.writeLine(rangeLine);
  writer_.writeLine(xLabel);
  writer_.writeLine(yLabel);
  lineCount_ = 0;
  checkWritten();
}

void LineDataFile::append(const PointLines& lines) {
  // The run refuses what it can foresee before any file is made; this is the
  // last guard, so that not even an unforeseen case writes "INF" or "NAN".
  if (lines.holdsNonFinite()) throw failure(Failure::NumberOutOfRangeIn, {name_});
  writer_.writeBytes(lines.bytes());
  lineCount_ += lines.lineCount();
  checkWritten();
}

void LineDataSink::start(const FigureStart& figure) {
  axes_ = figure.axes;
  if (lines_.size() < size_t(figure.slots)) lines_.resize(size_t(figure.slots));
}

void LineDataSink::form(int slot, std::span<const FigureSegment> strip) {
  PointLines& lines = lines_[size_t(slot)];
  if (axes_) {
    for (const FigureSegment& s : strip) {
      const FigurePoint a = axes_->real(s.a), b = axes_->real(s.b);
      lines.segment(a.u, a.v, b.u, b.v);
    }
    return;
  }
  for (const FigureSegment& s : strip) lines.segment(s.a.u, s.a.v, s.b.u, s.b.v);
}

void LineDataSink::take(int slot, std::span<const FigureSegment>) {
  PointLines& lines = lines_[size_t(slot)];
  file_.append(lines);
  lines.clear();
}

void LineDataFile::close() {
  if (!writer_.isOpen()) return;
  if (!writer_.commit()) throw failure(Failure::CannotWrite, {name_});
}

void LineDataFile::closeInto(platform::CommitQueue& commits) {
  if (!writer_.isOpen()) return;
  if (!commits.hand(writer_)) throw failure(Failure::CannotWrite, {name_});
}

void LineDataFile::keepWrittenLines() {
  // The program is ending: a file that cannot be kept leaves the old one.
  if (writer_.isOpen()) writer_.commit();
}

std::string plotRangeLine(const PlotWindow& window) {
  TextLine line;
  line.text(" xmin=").text(window.lowerText).text(",xmax=").text(window.upperText);
  line.text(",ymin=").text(window.lowerText).text(",ymax=").text(window.upperText);
  return line.str();
}

std::string realRangeLine(const ParameterSet& params) {
  const RealRange range = realRange(params);
  TextLine line;
  line.text(" xmin=").display(range.x0).text(",xmax=").display(range.xe);
  line.text(", ymin=").display(range.y0).text(",ymax=").display(range.ye);
  return line.str();
}

}  // namespace kolven
