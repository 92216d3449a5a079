#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "core/run_failure.h"

namespace kolven {

// Every message a refused or stopped run or action shows on the entry line.
// They are made here and nowhere else, so the README's table of messages can
// be checked against this one list. A new message is a new entry here and a
// new row there.
enum class Failure : uint8_t {
  NoFile,
  CannotRead,
  DataFileNotText,
  NameHoldsControlCharacter,
  NoDataFileName,
  NoFileName,
  FileEndsInsideRecord,
  TextWithoutEndQuote,
  NumberTooLargeInFile,
  EmptyFile,
  RecordTooLong,
  TextHoldsQuote,
  DataEndsAfter,
  DataEndsAfterShort,
  ValueOutOfRange,
  ValueTooLong,
  DataNumberBelowOne,
  StepBelowOne,
  ContourSpaceZero,
  LowerCutoffZero,
  MaximumZero,
  DataGridTooLarge,
  NotEnoughMemory,
  FigureOutOfMemory,
  OverviewOutOfMemory,
  RunOutOfMemory,
  PlotWindowTooLarge,
  TooManyContourLevels,
  CutoffFactorZero,
  MaximumTooSmall,
  HeightsSpanTooWide,
  HeightFactorTooLarge,
  ContourSpaceTooLarge,
  RealXRangeTooWide,
  RealYRangeTooWide,
  NumberOutOfRangeIn,
  PkFilesNeedName,
  CannotWrite,
  GridFileDamaged,
  GridTypeNotRead,
  GridNotTwoDimensional,
  GridTooManyCells,
  GridSmallerThanSizes,
  GridHasNoValue,
  GridValueOutOfRange,
  NoSuchBand,
  GridRotated,
  TableCellNotNumber,
  TableNumberOutOfRange,
  TableLineUneven,
  TableLineTooLong,
  TablePointTwice,
  TableUnevenX,
  TableUnevenY,
  RastersNeedGdal,
  CannotWriteStandardOutput,
  BaseNameLeavesOutputDirectory,
  BaseNameInUse,
  HardCopyNotWritten,
};

struct FailureForm {
  Failure failure;
  // The message with its blanks named in braces: {name} a file name, {k} and
  // {n} counts. The README shows the form without the braces.
  std::string_view form;
};

inline constexpr std::array kFailureForms{
    FailureForm{Failure::NoFile, "NO FILE: {name}"},
    FailureForm{Failure::CannotRead, "CANNOT READ {name}"},
    FailureForm{Failure::DataFileNotText, "DATA FILE IS NOT TEXT: {name}"},
    FailureForm{Failure::NameHoldsControlCharacter, "A NAME HOLDS A CONTROL CHARACTER"},
    FailureForm{Failure::NoDataFileName, "NO DATA FILE NAME"},
    FailureForm{Failure::NoFileName, "NO FILE NAME"},
    FailureForm{Failure::FileEndsInsideRecord, "FILE ENDS INSIDE A RECORD"},
    FailureForm{Failure::TextWithoutEndQuote, "A TEXT IN THE FILE HAS NO END QUOTE"},
    FailureForm{Failure::NumberTooLargeInFile, "NUMBER TOO LARGE IN THE FILE"},
    FailureForm{Failure::EmptyFile, "EMPTY FILE: {name}"},
    FailureForm{Failure::RecordTooLong, "A RECORD IN THE FILE IS TOO LONG"},
    FailureForm{Failure::TextHoldsQuote, "A TEXT HOLDS A QUOTE: NOT SAVED"},
    FailureForm{Failure::DataEndsAfter, "DATA ENDS AFTER {k} OF {n} VALUES"},
    FailureForm{Failure::DataEndsAfterShort, "DATA ENDS AFTER {k} VALUES"},
    FailureForm{Failure::ValueOutOfRange, "VALUE {k} IS OUT OF RANGE"},
    FailureForm{Failure::ValueTooLong, "VALUE {k} IS TOO LONG"},
    FailureForm{Failure::DataNumberBelowOne, "DATA NUMBER MUST BE 1 OR MORE"},
    FailureForm{Failure::StepBelowOne, "STEP MUST BE 1 OR MORE"},
    FailureForm{Failure::ContourSpaceZero, "CONTOUR SPACE MUST NOT BE 0"},
    FailureForm{Failure::LowerCutoffZero, "LOWER CUTOFF MUST NOT BE 0"},
    FailureForm{Failure::MaximumZero, "MAXIMUM IS 0, CANNOT NORMALIZE"},
    FailureForm{Failure::DataGridTooLarge, "DATA GRID TOO LARGE FOR MEMORY"},
    FailureForm{Failure::NotEnoughMemory, "NOT ENOUGH MEMORY FOR THIS GRID"},
    FailureForm{Failure::FigureOutOfMemory, "NOT ENOUGH MEMORY TO MAKE {name}"},
    FailureForm{Failure::OverviewOutOfMemory, "NOT ENOUGH MEMORY FOR THE OVERVIEW"},
    FailureForm{Failure::RunOutOfMemory, "NOT ENOUGH MEMORY FOR THIS RUN"},
    FailureForm{Failure::PlotWindowTooLarge, "PLOT WINDOW TOO LARGE"},
    FailureForm{Failure::TooManyContourLevels, "TOO MANY CONTOUR LEVELS: AT MOST 32767"},
    FailureForm{Failure::CutoffFactorZero, "LOWER CUTOFF TOO LOW: ITS FACTOR IS 0"},
    FailureForm{Failure::MaximumTooSmall, "MAXIMUM TOO SMALL TO NORMALIZE BY"},
    FailureForm{Failure::HeightsSpanTooWide, "HEIGHTS DIFFER BEYOND SINGLE PRECISION"},
    FailureForm{Failure::HeightFactorTooLarge, "HEIGHT FACTOR TOO LARGE FOR THE DATA"},
    FailureForm{Failure::ContourSpaceTooLarge, "CONTOUR SPACE TOO LARGE"},
    FailureForm{Failure::RealXRangeTooWide, "REAL X RANGE BEYOND SINGLE PRECISION"},
    FailureForm{Failure::RealYRangeTooWide, "REAL Y RANGE BEYOND SINGLE PRECISION"},
    FailureForm{Failure::NumberOutOfRangeIn, "NUMBER OUT OF RANGE IN {name}"},
    FailureForm{Failure::PkFilesNeedName, "PK-FILES NEED A NAME"},
    FailureForm{Failure::CannotWrite, "CANNOT WRITE {name}"},
    FailureForm{Failure::GridFileDamaged, "GRID FILE IS DAMAGED: {name}"},
    FailureForm{Failure::GridTypeNotRead, "VALUES OF THIS TYPE NOT READ: {name}"},
    FailureForm{Failure::GridNotTwoDimensional, "NOT A GRID OF ROWS AND COLUMNS: {name}"},
    FailureForm{Failure::GridTooManyCells, "GRID TOO LARGE: AT MOST 32767 x 32767"},
    FailureForm{Failure::GridSmallerThanSizes, "GRID IS ONLY {nx} x {ny} VALUES"},
    FailureForm{Failure::GridHasNoValue, "NO VALUE IN THE GRID: {name}"},
    FailureForm{Failure::GridValueOutOfRange, "VALUE {x}, {y} IS OUT OF RANGE"},
    FailureForm{Failure::NoSuchBand, "NO SUCH BAND OR VARIABLE: {name}"},
    FailureForm{Failure::GridRotated, "ROTATED GRIDS ARE NOT READ: {name}"},
    FailureForm{Failure::TableCellNotNumber, "LINE {k} CELL {n}: NOT A NUMBER"},
    FailureForm{Failure::TableNumberOutOfRange, "LINE {k} CELL {n}: OUT OF RANGE"},
    FailureForm{Failure::TableLineUneven, "LINE {k}: {n} CELLS, NOT {m}"},
    FailureForm{Failure::TableLineTooLong, "LINE {k} OF THE TABLE IS TOO LONG"},
    FailureForm{Failure::TablePointTwice, "POINT {x}, {y} GIVEN TWICE"},
    FailureForm{Failure::TableUnevenX, "X NOT EVENLY SPACED: {name}"},
    FailureForm{Failure::TableUnevenY, "Y NOT EVENLY SPACED: {name}"},
    FailureForm{Failure::RastersNeedGdal, "RASTERS NEED THE GDAL LIBRARY"},
    FailureForm{Failure::CannotWriteStandardOutput, "CANNOT WRITE TO STANDARD OUTPUT"},
    FailureForm{Failure::BaseNameLeavesOutputDirectory, "OUTSIDE THE OUTPUT DIRECTORY: {name}"},
    FailureForm{Failure::BaseNameInUse, "ANOTHER RUN IS MAKING {name}"},
    FailureForm{Failure::HardCopyNotWritten, "CANNOT WRITE THE HARD COPY"},
};

// The failure to throw: the form with its blanks filled in order (names
// without the blanks a chosen name is padded with), fitted to the entry line.
RunFailure failure(Failure which, std::initializer_list<std::string_view> fills = {});

// The failure's whole message, not cut to the entry line, with the name of a
// file the run makes shown where it was made ("out/RUN.XYA" for RUN.XYA made
// in the directory out), as a batch run reports it.
std::string wholeMessageMadeIn(const RunFailure& failure, std::string_view directory);

// "DATA ENDS AFTER k OF n VALUES", or the short form when the counts are too
// long for the entry line.
RunFailure dataEndsEarly(int64_t read, int64_t wanted);

}  // namespace kolven
