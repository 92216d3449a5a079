#include "output/plotik_parameters.h"

#include <string>
#include <vector>

#include "core/number_format.h"
#include "core/failure_messages.h"
#include "core/text_line.h"
#include "output/line_data_file.h"
#include "platform/file_writer.h"

namespace kolven {

namespace {

// The file is a fixed template; this collects its lines section by section.
struct Lines {
  std::vector<std::string> lines;

  void line(std::string_view text) { lines.emplace_back(text); }
  void empty(int count) {
    for (int k = 0; k < count; ++k) lines.emplace_back();
  }
  void repeat(std::string_view text, int count) {
    for (int k = 0; k < count; ++k) lines.emplace_back(text);
  }
  // Header line and the empty line under it.
  void section(std::string_view header) {
    line(header);
    empty(1);
  }
  void entry(std::string_view key, std::string_view value) {
    line(key);
    line(value);
  }
};

std::string axisRange(const std::string& stretched, const std::string& bound, std::string_view tail) {
  TextLine line;
  line.text(stretched).text(" ").text(bound).text(" ").text(stretched).text(" ").text(bound).text(" ").text(tail);
  return line.str();
}

std::string repeated(std::string_view item, int count) {
  std::string text;
  for (int k = 0; k < count; ++k) text.append(item);
  return text;
}

std::vector<std::string> plotikLines(std::string_view dataFileName, int64_t lineCount, const PlotWindow& window) {
  Lines f;
  f.line("Plotik parameters file version 4.10b");
  f.empty(1);

  f.line("[Remarks]");
  f.line("*** You can put remarks here. ***");
  f.empty(2);

  f.section("[Data Sizes]");
  f.entry("MaxNData", spacedCountForm(lineCount));
  f.entry("MaxNFiles", "9");
  f.entry("NScales", "5");
  f.entry("NNotes", "10");
  f.entry("NCaptions", " 9");
  f.entry("NArrows", " 10");
  f.empty(2);

  f.section("[Data Form]");
  f.entry("TitleLineNo", "1");
  f.entry("XlabelLineNo", "2");
  f.entry("YlabelLineNo", "3");
  f.entry("DataHeadLineNo", "4");
  f.line("ColumnStrings");
  f.repeat("      X , Y", 9);
  f.empty(3);

  f.section("[Path and Directories]");
  f.entry("DataPath", "*.XY*");
  f.empty(1);
  f.entry("ParamPath", "*.PK*");
  f.empty(1);
  f.entry("PlotPath", "*.PS");
  f.empty(1);
  f.entry("DriverPath", "*.DLL");
  f.empty(1);
  f.entry("LogPath", "*.LOG");
  f.empty(3);

  f.section("[Data Files]");
  f.entry("NumberOfFiles", " 1");
  f.entry("FileNames", dataFileName);
  f.empty(5);

  f.section("[Overlay Files]");
  f.entry("NumberOfFiles", "0");
  f.line("FileNames");
  f.empty(3);

  f.section("[Plot File Parameters]");
  f.entry("PlotterPort", " 4");
  f.entry("PlotFileName", "*.GL");
  f.empty(3);

  f.section("[Plot Sizes]");
  f.entry("PlotForm", "8");
  f.entry("FormSize", " 0 210 0 297");
  f.entry("PlotArea", " 30 170 20 120");
  f.entry("PlotMag", "100 100");
  f.empty(2);

  f.section("[Axis Parameters]");
  f.entry("AxisSw", " 1 1 0 0 2 2");
  f.line("AxisLabel");
  f.empty(7);
  f.entry("AxisFunction", " 0 0 0 0 0 0");
  f.entry("AxisPower", " 1 1 1 1 1 1");
  f.entry("AxisMin", axisRange(window.lowerStretchedText, window.lowerText, " 0 0"));
  f.entry("AxisMax", axisRange(window.upperStretchedText, window.upperText, " 10 10"));
  f.entry("AxisPosition", " 0 0 0 0 0 0");
  f.entry("AxisAutoScale", " 0 0 0 0 0 0");
  f.empty(2);

  f.section("[Axis Scales]");
  const std::string thirtyZeros = repeated(" 0", 30);
  for (std::string_view key : {"AxisTick", "AxisSubTick", "AxisNum", "AxisGrid", "AxisMin", "AxisMax", "AxisNumStyle"})
    f.entry(key, thirtyZeros);
  f.empty(2);

  f.section("[Aixs LogScales]");
  f.entry("LogTick", " 1 1 1 1 1 1");
  f.entry("LogNum", " 2 2 2 2 2 2");
  f.entry("LogGrid", " 0 0 0 0 0 0");
  f.empty(2);

  f.section("[Axis Options]");
  f.entry("FrameColor", " 1 1 1 1 1 1");
  f.entry("TickColor", " 1 1 1 1 1 1");
  f.entry("TickLength", " 2 2 2 2 2 2");
  f.entry("TickAngle", " 90 -90 -90 90 90 -90");
  f.entry("NumColor", " 1 1 1 1 1 1");
  f.entry("NumFont", " 0 0 0 0 0 0");
  f.entry("NumDistance", " 0 0 0 0 0 0");
  f.entry("NumAngle", " -90 90 90 -90 -90 90");
  f.entry("NumWidth", " 1 1 1 1 1 1");
  f.entry("NumHeight", " 4 4 4 4 4 4");
  f.entry("NumSpace", " 0 0 0 0 0 0");
  f.entry("LabelColor", " 1 1 1 1 1 1");
  f.entry("LabelFont", " 0 0 0 0 0 0");
  f.entry("LabelDistance", " 0 0 0 0 0 0");
  f.entry("LabelAngle", " -90 90 90 -90 -90 90");
  f.entry("LabelWidth", " 1 1 1 1 1 1");
  f.entry("LabelHeight", " 5 5 5 5 5 5");
  f.entry("LabelSpace", " 0 0 0 0 0 0");
  f.entry("LabelPosition", " 50 50 50 50 100 100");
  f.entry("GridColor", " 1 1 1 1 1 1");
  f.entry("GridLength", " 100 140 100 140 0 0");
  f.entry("GridAngle", " 90 -90 -90 90 90 -90");
  f.entry("GridStyle", " 2 2 2 2 2 2");
  f.entry("GridPeriod", " 1 1 1 1 1 1");
  f.empty(2);

  f.section("[Data Operators]");
  f.entry("DataZero", repeated(" 0", 18));
  f.entry("DataPower", repeated(" 1", 18));
  f.entry("DataMag", repeated(" 1", 18));
  f.entry("DataShift", repeated(" 0", 18));
  f.entry("DataMin", repeated(" -3.4E+38", 18));
  f.entry("DataMax", repeated(" 3.4E+38", 18));
  f.entry("DataSmooth", repeated(" 0", 18));
  f.entry("DataAxis", repeated(" 0", 18));
  f.entry("DataClip", repeated(" 3", 18));
  f.empty(2);

  f.section("[File Operators]");
  f.entry("FileOprator", " 0 0 0 0 0 0 0 0 0");
  f.entry("FileObject", " 0 0 0 0 0 0 0 0 0");
  f.empty(2);

  f.section("[MathFunction Operators]");
  f.entry("CalcSwitch", " 0 0 0 0 0 0 0 0 0");
  f.entry("AutoRange", " 1 1 1 1 1 1 1 1 1");
  f.entry("ParamRange", repeated(" 0 10 1", 9));
  f.line("Xfunction");
  f.repeat("x", 9);
  f.empty(1);
  f.line("Yfunction");
  f.repeat("y", 9);
  f.empty(3);

  f.line("[Math Variables]");
  f.empty(3);

  f.section("[Fitting Parameters]");
  f.line("FitFunctions");
  f.empty(10);
  f.entry("InitialParams", " 0");
  f.empty(1);
  f.entry("Range", " -3.4E+38 3.4E+38 -3.4E+38 3.4E+38");
  f.empty(2);

  f.section("[Differentiation Parameters]");
  f.entry("Orders", " 0 0 0 0 0 0 0 0 0");
  f.empty(2);

  f.section("[Integration Parameters]");
  f.entry("FileNumber", " 0");
  f.entry("Range", " -3.4E+38 3.4E+38");
  f.empty(2);

  f.section("[Sort Parameters]");
  f.entry("Orders", " 0 0 0 0 0 0 0 0 0");
  f.empty(2);

  f.section("[Mark Styles]");
  f.entry("MarkColor", " 1 2 3 4 5 6 7 8 0");
  f.entry("MarkType", " 0 0 0 0 0 0 0 0 0");
  f.entry("MarkSize", " 2 2 2 2 2 2 2 2 2");
  f.empty(2);

  f.section("[Error-bar Styles]");
  f.entry("ErrorBarColor", " 1 2 3 4 5 6 7 8 0");
  f.entry("ErrorBarType", " 1 1 1 1 1 1 1 1 1");
  f.entry("ErrorBarSize", " 1 1 1 1 1 1 1 1 1");
  f.empty(2);

  f.section("[Bar Styles]");
  f.entry("BarColor", " 1 2 3 4 5 6 7 8 0");
  f.entry("BarType", " 0 0 0 0 0 0 0 0 0");
  f.entry("BarSize", " 0 0 0 0 0 0 0 0 0");
  f.empty(2);

  f.section("[Line Styles]");
  f.entry("LineColor", " 4 2 3 4 5 6 7 8 0");
  f.entry("LineType", " 1 2 3 4 5 6 7 1 1");
  f.entry("LineSize", " 0 1 2 3 10 15 15 0 0");
  f.entry("Spline", " 0 0 0 0 0 0 0 0 0");
  f.empty(2);

  f.section("[Arrow Styles]");
  f.entry("ArrowColor", " 1 1 1 1 1 1 1 1 1 1");
  f.entry("ArrowType", " 0 0 0 0 0 0 0 0 0 0");
  f.entry("ArrowSize", " 2 2 2 2 2 2 2 2 2 2");
  f.entry("ArrowX1", " 0 0 0 0 0 0 0 0 0 0");
  f.entry("ArrowY1", " 90 80 70 60 50 40 30 20 10 0");
  f.entry("ArrowX2", " 10 10 10 10 10 10 10 10 10 10");
  f.entry("ArrowY2", " 90 80 70 60 50 40 30 20 10 0");
  f.entry("LineType", " 1 1 1 1 1 1 1 1 1 1");
  f.entry("LineSize", " 0 0 0 0 0 0 0 0 0 0");
  f.empty(2);

  f.section("[Note Styles]");
  f.entry("NoteColor", " 1 1 1 1 1 1 1 1 1 1");
  f.entry("NoteFont", " 0 0 0 0 0 0 0 0 0 0");
  f.entry("NoteRefPoint", " 0 0 0 0 0 0 0 0 0 0");
  f.entry("NoteX", " 10 10 10 10 10 10 10 10 10 10");
  f.entry("NoteY", " 90 80 70 60 50 40 30 20 10 0");
  f.entry("NoteWidth", " 1 1 1 1 1 1 1 1 1 1");
  f.entry("NoteHeight", " 4 4 4 4 4 4 4 4 4 4");
  f.entry("NoteSpace", " 0 0 0 0 0 0 0 0 0 0");
  f.entry("NoteDirection", " 0 0 0 0 0 0 0 0 0 0");
  f.line("NoteStrings");
  f.empty(11);

  f.section("[Caption Styles]");
  f.entry("CaptionColor", " 0 0 0 0 0 0 0 0 0");
  f.entry("CaptionFont", " 0 0 0 0 0 0 0 0 0");
  f.entry("CaptionRefPoint", " 0 0 0 0 0 0 0 0 0");
  f.entry("CaptionX", " 0 0 0 0 0 0 0 0 0");
  f.entry("CaptionY", " 150 145 140 135 130 125 120 115 110");
  f.entry("CaptionWidth", " 1 1 1 1 1 1 1 1 1");
  f.entry("CaptionHeight", " 4 4 4 4 4 4 4 4 4");
  f.entry("CaptionSpace", " 0 0 0 0 0 0 0 0 0");
  f.entry("CaptionDirection", " 0 0 0 0 0 0 0 0 0");
  f.line("CaptionStrings");
  f.empty(9);
  TextLine caption;
  caption.text("@1").text(dataFileName).text(" xmin=").text(window.lowerText).text(",xmax=").text(window.upperText);
  caption.text(",ymin=").text(window.lowerText).text(",ymax=").text(window.upperText);
  f.line(caption.view());
  f.line("[End of file]");
  return std::move(f.lines);
}

}  // namespace

void writePlotikParameters(std::string_view fileName, std::string_view dataFileName, int64_t lineCount,
                           const PlotWindow& window) {
  platform::FileWriter writer;
  if (!writer.create(fileName)) throw failure(Failure::CannotWrite, {fileName});
  for (const std::string& line : plotikLines(dataFileName, lineCount, window)) writer.writeLine(line);
  if (!writer.commit()) throw failure(Failure::CannotWrite, {fileName});
}

}  // namespace kolven
