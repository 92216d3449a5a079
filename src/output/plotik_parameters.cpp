/*
 * Writes a parameter file by copying a fixed template line by line, putting texts prepared from
 * the data file's name, line count and plot window where a line names a field. The finished file
 * is committed at once or handed to the caller's queue.
 */
#include "output/plotik_parameters.h"

#include <string>

#include "core/failure_messages.h"
#include "core/number_format.h"
#include "core/text_line.h"
#include "output/line_data_file.h"
#include "output/plotik_template.h"
#include "platform/file_writer.h"

namespace kolven {

namespace {

// The stretched and plain bounds come as a pair, twice; a tail with its own leading space ends up
// two spaces after them.
std::string axisRange(const std::string& stretched, const std::string& bound, std::string_view tail) {
  TextLine line;
  line.text(stretched).text(" ").text(bound).text(" ").text(stretched).text(" ").text(bound).text(" ").text(tail);
  return line.str();
}

struct PlotikFields {
  std::string lineCount, dataFileName, axisMin, axisMax, caption;

  PlotikFields(std::string_view data, int64_t lines, const PlotWindow& window)
      : lineCount(spacedCountForm(lines)),
        dataFileName(data),
        axisMin(axisRange(window.lowerStretchedText, window.lowerText, " 0 0")),
        axisMax(axisRange(window.upperStretchedText, window.upperText, " 10 10")),
        // The data file's own range line, after its name.
        caption("@1" + std::string(data) + plotRangeLine(window)) {}

  // The template line itself, or the field's text where the line names one.
  std::string_view filled(std::string_view line) const {
    // Most lines leave here after one character; a braced line that matches no field is also
    // written as it stands.
    if (line.empty() || line.front() != '{') return line;
    if (line == "{lineCount}") return lineCount;
    if (line == "{dataFileName}") return dataFileName;
    if (line == "{axisMin}") return axisMin;
    if (line == "{axisMax}") return axisMax;
    if (line == "{caption}") return caption;
    return line;
  }
};

}  // namespace

void writePlotikParameters(std::string_view fileName, std::string_view dataFileName, int64_t lineCount,
                           const PlotWindow& window, platform::CommitQueue* commits) {
  const PlotikFields fields(dataFileName, lineCount, window);
  platform::FileWriter writer;
  if (!writer.create(fileName)) throw failure(Failure::CannotWrite, {fileName});
  std::string_view rest = kPlotikTemplate;
  // Each pass writes the text before a newline and drops both, so text after the last newline
  // would never be written.
  for (size_t end; (end = rest.find('\n')) != std::string_view::npos; rest.remove_prefix(end + 1))
    writer.writeLine(fields.filled(rest.substr(0, end)));
  if (!(commits ? commits->hand(writer) : writer.commit())) throw failure(Failure::CannotWrite, {fileName});
}

}  // namespace kolven
