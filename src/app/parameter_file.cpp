/*
 * Writes the settings to a parameter file as two lines and reads them back. The record tables give
 * the order of the items and the member each belongs to, and both directions walk the same tables,
 * so what is written can be read again. Reading takes a bounded start of the file and stores items
 * in the settings as they come; problems in either direction are thrown as RunFailure.
 */
#include "app/parameter_file.h"

#include "core/failure_messages.h"
#include "core/file_names.h"
#include "core/record_form.h"
#include "core/setting_fields.h"
#include "platform/file_writer.h"
#include "platform/files.h"

namespace kolven {

namespace {

// The file ends before the item: inside a quoted text, or between items.
RunFailure endsEarly(const RecordReader& r) {
  return failure(r.endsInsideItem() ? Failure::TextWithoutEndQuote : Failure::FileEndsInsideRecord);
}

// Each item is stored as soon as it is read, so after a throw the items before it already hold the
// file's values.
void readItem(RecordReader& r, ParameterSet& p, const SettingField& field) {
  switch (field.kind) {
    case SettingField::Kind::Text: {
      auto item = r.nextText();
      if (!item) throw endsEarly(r);
      p.*field.text = std::move(*item);
      return;
    }
    case SettingField::Kind::Real: {
      auto item = r.nextNumber();
      if (!item) throw endsEarly(r);
      // Asks about the number just read, so it must come before another is taken.
      if (r.lastNumberTooLarge()) throw failure(Failure::NumberTooLargeInFile);
      p.*field.real = *item;
      return;
    }
    case SettingField::Kind::Integer: {
      auto item = r.nextNumber();
      if (!item) throw endsEarly(r);
      auto rounded = roundToInteger(*item);
      if (!rounded) throw failure(Failure::NumberTooLargeInFile);
      p.*field.integer = *rounded;
      return;
    }
  }
}

void readRecord(RecordReader& r, ParameterSet& p, std::span<const RecordField> record) {
  for (const RecordField& f : record) readItem(r, p, f.field);
}

std::string recordLine(const ParameterSet& p, std::span<const RecordField> record) {
  RecordWriter line;
  for (const RecordField& f : record) {
    switch (f.field.kind) {
      case SettingField::Kind::Text:
        line.text(p.*f.field.text);
        break;
      case SettingField::Kind::Integer:
        line.number(p.*f.field.integer);
        break;
      case SettingField::Kind::Real:
        line.number(p.*f.field.real);
        break;
    }
  }
  return std::string(line.view());
}

}  // namespace

void writeParameterFile(const ParameterSet& p) {
  // Both the check and the building of the lines come before the file is created, so a text that
  // cannot be stored leaves the disk alone.
  if (!recordsStorable(p)) throw failure(Failure::TextHoldsQuote);
  const std::string first = recordLine(p, kFirstRecord), second = recordLine(p, kSecondRecord);

  refuseControlCharacters(p.parameterFileName);
  platform::FileWriter file;
  if (!file.create(p.parameterFileName)) throw failure(Failure::CannotWrite, {p.parameterFileName});
  file.writeLine(first);
  file.writeLine(second);
  // The writeLine calls are not tested one by one; the answer of commit decides whether the file
  // counts as written.
  if (!file.commit()) throw failure(Failure::CannotWrite, {p.parameterFileName});
}

void readParameterFile(ParameterSet& params) {
  // A view into the settings that are about to change: it stays valid because no record holds the
  // parameter file's name.
  const std::string_view name = params.parameterFileName;
  refuseControlCharacters(name);
  const auto start = platform::readFileStart(name, kMaxParameterFileBytes);
  if (!start) throw failure(Failure::NoFile, {name});
  readParameterRecords(*start, name, params);
}

void readParameterRecords(const platform::FileStart& start, std::string_view name, ParameterSet& params) {
  std::string_view bytes = start.bytes;
  // What follows an end-of-file mark is never read, so a mark makes the file whole.
  const bool whole = start.whole || bytes.find('\x1a') != std::string_view::npos;
  if (!whole) {
    // A number cut at the bound would read as another: only whole lines count.
    const size_t lineEnd = bytes.find_last_of("\r\n");
    // Bytes cut as "1.5", a line end and "12" keep only the first line, as the 12 may be the start
    // of 125.
    bytes = lineEnd == std::string_view::npos ? std::string_view{} : bytes.substr(0, lineEnd + 1);
  }
  RecordReader reader(bytes);
  int records = 0;
  try {
    // Whatever follows the second record is not read.
    while (records < 2 && !reader.atEnd()) {
      readRecord(reader, params, kRecords[records]);
      ++records;
    }
  } catch (const RunFailure&) {
    // Ending where the bound cut the file is no end of the file.
    if (!whole && reader.atEnd()) throw failure(Failure::RecordTooLong);
    throw;
  }
  // The cut can also fall between records, where nothing throws; the missing record is then put
  // down to the length.
  if (records < 2 && !whole) throw failure(Failure::RecordTooLong);
  if (records == 0) throw failure(Failure::EmptyFile, {name});
  // A file of one record is accepted; clearing these keeps titles and rates of earlier settings
  // from staying on.
  if (records == 1) {
    params.titleY.clear();
    params.titleX.clear();
    params.reducedRateY = 0;
    params.reducedRateX = 0;
  }
}

}  // namespace kolven
