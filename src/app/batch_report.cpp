/*
 * Announces finished files: BatchReport::made measures a file, hands the record to the collector
 * if there is one, then prints it as plain text or as JSON unless the form is quiet. The JSON form
 * escapes its path by hand, and a check of the whole path as UTF-8 comes first, since that decides
 * how its high bytes are written.
 */
#include "app/batch_report.h"

#include <cstdio>

#include "core/failure_messages.h"
#include "platform/host_io.h"

namespace kolven {

namespace {

// The length of the UTF-8 sequence at i, 0 when none starts there.
size_t utf8Length(std::string_view s, size_t i) {
  const auto byte = [&](size_t k) { return uint8_t(s[k]); };
  const uint8_t lead = byte(i);
  size_t length = lead < 0x80                    ? 1
                  : lead >= 0xC2 && lead <= 0xDF ? 2
                  : lead >= 0xE0 && lead <= 0xEF ? 3
                  : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                 : 0;
  // The size test comes before the loop, so a sequence cut off by the end of the string is refused
  // without reading past it.
  if (length == 0 || i + length > s.size()) return 0;
  for (size_t k = 1; k < length; ++k)
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  // E0 followed by less than A0 would be an overlong form, and ED followed by A0 or more a
  // surrogate half.
  if (length == 3 && ((lead == 0xE0 && byte(i + 1) < 0xA0) || (lead == 0xED && byte(i + 1) >= 0xA0))) return 0;
  // Likewise F0 below 90 is overlong, and F4 from 90 on lies beyond U+10FFFF.
  if (length == 4 && ((lead == 0xF0 && byte(i + 1) < 0x90) || (lead == 0xF4 && byte(i + 1) >= 0x90))) return 0;
  return length;
}

bool isUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const size_t length = utf8Length(s, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string jsonString(std::string_view s) {
  // Judged once for the whole string: a single bad byte makes the loop escape the valid multibyte
  // sequences too.
  const bool utf8 = isUtf8(s);
  std::string out = "\"";
  for (char c : s) {
    const uint8_t byte = uint8_t(c);
    char escaped[8];
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7F || (byte >= 0x80 && !utf8)) {
      std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(byte));
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace

std::string_view madeKindName(MadeKind kind) {
  switch (kind) {
    case MadeKind::LineData:
      return "line-data";
    case MadeKind::PlotParameters:
      return "plot-parameters";
    case MadeKind::Picture:
      return "picture";
    case MadeKind::ParameterFile:
      return "parameter-file";
    case MadeKind::Overview:
      return "overview";
  }
  return "";
}

MadeKind madeKindOf(std::string_view fileName) {
  const size_t dot = fileName.rfind('.');
  // Only the last dot counts, so RIDGE.XYA.png has the extension "png" and is a picture, while
  // RIDGE.XYA is line data.
  const std::string_view extension = dot == std::string_view::npos ? "" : fileName.substr(dot + 1);
  if (extension.starts_with("XY")) return MadeKind::LineData;
  if (extension.starts_with("PK")) return MadeKind::PlotParameters;
  return MadeKind::Picture;
}

std::string madeLine(std::string_view path, std::optional<int64_t> lines, int64_t bytes) {
  std::string line(path);
  line += "  ";
  line += lines ? std::to_string(*lines) + " lines" : std::to_string(bytes) + " bytes";
  return line;
}

std::string madeJson(std::string_view path, MadeKind kind, std::optional<int64_t> lines, int64_t bytes) {
  return "{\"path\":" + jsonString(path) + ",\"kind\":\"" + std::string(madeKindName(kind)) +
         "\",\"lines\":" + (lines ? std::to_string(*lines) : std::string("null")) +
         ",\"bytes\":" + std::to_string(bytes) + "}";
}

void BatchReport::made(const std::string& hostPath, MadeKind kind, std::optional<int64_t> lines) {
  // A size that cannot be had is reported as 0, not as a failure.
  const int64_t bytes = platform::hostFileSize(hostPath).value_or(0);
  if (collect) collect({hostPath, kind, lines, bytes});
  if (form_ == ReportForm::Quiet) return;
  if (beforeLine) beforeLine();
  const std::string line =
      form_ == ReportForm::Json ? madeJson(hostPath, kind, lines, bytes) : madeLine(hostPath, lines, bytes);
  std::printf("%s\n", line.c_str());
  // A file no one hears of is not made: a closed or full output stops the run.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) throw failure(Failure::CannotWriteStandardOutput);
}

}  // namespace kolven
