#include "platform/host_io.h"

#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/file_writer.h"

namespace kolven::platform {

std::optional<std::string> readHostFile(const std::string& path, size_t maxBytes) {
  bool standardInput = path == "-";
  std::FILE* file = standardInput ? stdin : std::fopen(path.c_str(), "rb");
  if (!file) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  size_t n;
  // A device or a pipe that never ends stops at the bound instead of filling memory.
  while (bytes.size() <= maxBytes && (n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
  bool ok = !std::ferror(file) && bytes.size() <= maxBytes;
  if (!standardInput) std::fclose(file);
  if (!ok) return std::nullopt;
  return bytes;
}

bool writeHostFile(const std::string& path, const std::string& bytes) {
  FileWriter file;
  if (!file.createHost(path, AtName::ReplaceOrStream)) return false;
  file.writeBytes(bytes);
  return file.commit();
}

std::string localDate() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  return text;
}

bool standardErrorIsTerminal() { return ::isatty(2) == 1; }

bool makeHostDirectory(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  return std::filesystem::is_directory(path, ec);
}

}  // namespace kolven::platform
