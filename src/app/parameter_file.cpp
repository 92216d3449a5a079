#include "app/parameter_file.h"

#include "core/failure_messages.h"
#include "core/file_names.h"
#include "core/record_form.h"
#include "platform/file_writer.h"
#include "platform/files.h"

namespace kolven {

namespace {

// Two records of a few names, letters and numbers fit in far less; a longer
// file is read no further, so a device or an endless file cannot fill memory.
constexpr size_t kMaxParameterFileBytes = 64 * 1024;

// The file ends before the item: inside a quoted text, or between items.
RunFailure endsEarly(const RecordReader& r) {
  return failure(r.endsInsideItem() ? Failure::TextWithoutEndQuote : Failure::FileEndsInsideRecord);
}

void readText(RecordReader& r, std::string& field) {
  auto item = r.nextText();
  if (!item) throw endsEarly(r);
  field = std::move(*item);
}

void readReal(RecordReader& r, float& field) {
  auto item = r.nextNumber();
  if (!item) throw endsEarly(r);
  if (r.lastNumberTooLarge()) throw failure(Failure::NumberTooLargeInFile);
  field = *item;
}

void readInteger(RecordReader& r, int16_t& field) {
  auto item = r.nextNumber();
  if (!item) throw endsEarly(r);
  auto rounded = roundToInteger(*item);
  if (!rounded) throw failure(Failure::NumberTooLargeInFile);
  field = *rounded;
}

void readFirstRecord(RecordReader& r, ParameterSet& p) {
  readText(r, p.dataFileName);
  readText(r, p.outputBaseName);
  readInteger(r, p.ny);
  readInteger(r, p.nx);
  readInteger(r, p.stepY);
  readInteger(r, p.stepX);
  readText(r, p.normalization);
  readText(r, p.dbTransform);
  readReal(r, p.lowerCutoffDb);
  readReal(r, p.heightFactor);
  readReal(r, p.azimuthDeg);
  readReal(r, p.elevationDeg);
  readReal(r, p.contourSpacing);
  readText(r, p.runMode);
  readText(r, p.hiddenLine);
}

void readSecondRecord(RecordReader& r, ParameterSet& p) {
  readText(r, p.titleY);
  readText(r, p.titleX);
  readReal(r, p.reducedRateY);
  readReal(r, p.reducedRateX);
  readReal(r, p.realY0);
  readReal(r, p.realX0);
}

}  // namespace

void writeParameterFile(const ParameterSet& p) {
  for (const std::string* s : {&p.dataFileName, &p.outputBaseName, &p.normalization, &p.dbTransform, &p.runMode,
                               &p.hiddenLine, &p.titleY, &p.titleX})
    if (!storableText(*s)) throw failure(Failure::TextHoldsQuote);

  RecordWriter first;
  first.text(p.dataFileName).text(p.outputBaseName);
  first.number(p.ny).number(p.nx).number(p.stepY).number(p.stepX);
  first.text(p.normalization).text(p.dbTransform);
  first.number(p.lowerCutoffDb).number(p.heightFactor).number(p.azimuthDeg).number(p.elevationDeg);
  first.number(p.contourSpacing);
  first.text(p.runMode).text(p.hiddenLine);
  RecordWriter second;
  second.text(p.titleY).text(p.titleX);
  second.number(p.reducedRateY).number(p.reducedRateX).number(p.realY0).number(p.realX0);

  refuseControlCharacters(p.parameterFileName);
  platform::FileWriter file;
  if (!file.create(p.parameterFileName)) throw failure(Failure::CannotWrite, {p.parameterFileName});
  file.writeLine(first.view());
  file.writeLine(second.view());
  if (!file.commit()) throw failure(Failure::CannotWrite, {p.parameterFileName});
}

void readParameterFile(ParameterSet& params) {
  const std::string_view name = params.parameterFileName;
  refuseControlCharacters(name);
  const auto start = platform::readFileStart(name, kMaxParameterFileBytes);
  if (!start) throw failure(Failure::NoFile, {name});
  std::string_view bytes = start->bytes;
  // What follows an end-of-file mark is never read, so a mark makes the file whole.
  const bool whole = start->whole || bytes.find('\x1a') != std::string_view::npos;
  if (!whole) {
    // A number cut at the bound would read as another: only whole lines count.
    const size_t lineEnd = bytes.find_last_of("\r\n");
    bytes = lineEnd == std::string_view::npos ? std::string_view{} : bytes.substr(0, lineEnd + 1);
  }
  RecordReader reader(bytes);
  int records = 0;
  try {
    while (records < 2 && !reader.atEnd()) {
      if (records == 0)
        readFirstRecord(reader, params);
      else
        readSecondRecord(reader, params);
      ++records;
    }
  } catch (const RunFailure&) {
    // Ending where the bound cut the file is no end of the file.
    if (!whole && reader.atEnd()) throw failure(Failure::RecordTooLong);
    throw;
  }
  if (records < 2 && !whole) throw failure(Failure::RecordTooLong);
  if (records == 0) throw failure(Failure::EmptyFile, {name});
  if (records == 1) {
    params.titleY.clear();
    params.titleX.clear();
    params.reducedRateY = 0;
    params.reducedRateX = 0;
  }
}

}  // namespace kolven
