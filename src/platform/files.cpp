#include "platform/files.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace kolven::platform {

namespace fs = std::filesystem;

namespace {

constexpr size_t kWriteBuffer = 64 * 1024;

uint8_t upper(uint8_t c) { return (c >= 'a' && c <= 'z') ? uint8_t(c - 'a' + 'A') : c; }

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (upper(uint8_t(a[i])) != upper(uint8_t(b[i]))) return false;
  }
  return true;
}

bool lessIgnoringCase(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    uint8_t x = upper(uint8_t(a[i])), y = upper(uint8_t(b[i]));
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;  // names differing only in case keep a fixed order
}

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.empty() ? "." : path.c_str(), &st) == 0;
}

bool isDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.empty() ? "." : path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string_view withoutDrive(std::string_view name) {
  if (name.size() >= 2 && name[1] == ':' &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))) {
    name.remove_prefix(2);
  }
  return name;
}

std::string join(const std::string& base, std::string_view part) {
  if (base.empty()) return std::string(part);
  if (base.back() == '/') return base + std::string(part);
  return base + "/" + std::string(part);
}

// The entry of dir whose name equals part without regard to case; the first
// by name when several do.
std::optional<std::string> entryIgnoringCase(const std::string& dir, std::string_view part) {
  std::error_code ec;
  fs::directory_iterator it(dir.empty() ? "." : dir, fs::directory_options::skip_permission_denied, ec);
  if (ec) return std::nullopt;
  std::optional<std::string> found;
  for (auto end = fs::directory_iterator(); it != end; it.increment(ec)) {
    if (ec) break;
    std::string name = it->path().filename().string();
    if (sameIgnoringCase(name, part) && (!found || name < *found)) found = name;
  }
  return found;
}

// Resolves a drive-less program path part by part. Parts that do not exist
// are matched without regard to case; once a part is missing the rest is kept
// as given.
std::string resolve(std::string_view name) {
  std::string path;
  size_t i = 0;
  if (!name.empty() && isSeparator(name[0])) {
    path = "/";
    while (i < name.size() && isSeparator(name[i])) ++i;
  }
  bool matching = true;
  while (i < name.size()) {
    size_t j = i;
    while (j < name.size() && !isSeparator(name[j])) ++j;
    std::string_view part = name.substr(i, j - i);
    if (!part.empty()) {
      std::string exact = join(path, part);
      if (matching && part != "." && part != ".." && !exists(exact)) {
        if (auto found = entryIgnoringCase(path, part)) {
          exact = join(path, *found);
        } else {
          matching = false;
        }
      }
      path = std::move(exact);
    }
    i = j;
    while (i < name.size() && isSeparator(name[i])) ++i;
  }
  return path;
}

std::string_view trimTrailingBlanks(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Name and extension: the extension is what follows the last ".", so a long
// name with several dots has its last one as the extension dot.
struct NameParts {
  std::string_view base, extension;
};

NameParts splitName(std::string_view name) {
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {name, {}};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

// One part with "?" (one character, or the padding after a short part, as
// 8.3 names are padded) and "*" (the rest of the part).
bool matchesPart(std::string_view part, std::string_view pattern) {
  size_t j = 0;
  for (char p : pattern) {
    if (p == '*') return true;
    if (p == '?') {
      if (j < part.size()) ++j;
      continue;
    }
    if (j >= part.size() || upper(uint8_t(part[j])) != upper(uint8_t(p))) return false;
    ++j;
  }
  return j == part.size();
}

// "." and ".." have no name and extension of their own: they match a pattern
// made only of wildcards, such as *.* or ????????.???.
bool dotEntryMatches(std::string_view pattern) {
  int dots = 0;
  for (char c : pattern) {
    if (c == '.') {
      ++dots;
    } else if (c != '*' && c != '?') {
      return false;
    }
  }
  return dots <= 1;
}

bool isRoot(const std::string& dir) {
  std::error_code ec;
  fs::path canonical = fs::weakly_canonical(fs::absolute(dir.empty() ? "." : dir, ec), ec);
  if (ec) return false;
  return canonical == canonical.root_path();
}

}  // namespace

std::string hostPath(std::string_view name) {
  return resolve(withoutDrive(trimTrailingBlanks(name)));
}

std::optional<std::string> readFileBytes(std::string_view name) {
  std::string path = hostPath(name);
  if (path.empty() || isDirectory(path)) return std::nullopt;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return std::nullopt;
  std::string bytes;
  char chunk[64 * 1024];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, got);
  bool bad = std::ferror(f) != 0;
  std::fclose(f);
  if (bad) return std::nullopt;
  return bytes;
}

TextFileWriter::~TextFileWriter() { close(); }

bool TextFileWriter::create(std::string_view name) {
  if (file_) close();
  buffer_.clear();
  failed_ = false;
  std::string path = hostPath(name);
  if (path.empty() || isDirectory(path)) {
    failed_ = true;
    return false;
  }
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) {
    failed_ = true;
    return false;
  }
  buffer_.reserve(kWriteBuffer + 1024);
  return true;
}

void TextFileWriter::writeLine(std::string_view bytes) {
  writeBytes(bytes);
  writeBytes("\r\n");
}

void TextFileWriter::writeBytes(std::string_view bytes) {
  if (!file_) {
    failed_ = true;
    return;
  }
  buffer_.append(bytes);
  if (buffer_.size() >= kWriteBuffer) flush();
}

void TextFileWriter::flush() {
  if (!file_ || buffer_.empty()) return;
  if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) failed_ = true;
  buffer_.clear();
}

bool TextFileWriter::close() {
  if (!file_) return !failed_;
  flush();
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}

std::vector<DirectoryEntry> searchDirectory(std::string_view pattern) {
  size_t cut = pattern.find_last_of("\\/:");
  std::string_view directory = cut == std::string_view::npos ? std::string_view{} : pattern.substr(0, cut + 1);
  std::string_view namePattern = cut == std::string_view::npos ? pattern : pattern.substr(cut + 1);
  if (namePattern.empty() || namePattern.find('\0') != std::string_view::npos) return {};

  std::string dir = resolve(withoutDrive(directory));
  if (!isDirectory(dir)) return {};

  std::vector<DirectoryEntry> entries;
  std::error_code ec;
  fs::directory_iterator it(dir.empty() ? "." : dir, fs::directory_options::skip_permission_denied, ec);
  if (ec) return {};
  for (auto end = fs::directory_iterator(); it != end; it.increment(ec)) {
    if (ec) break;
    std::string name = it->path().filename().string();
    if (!matchesPattern(name, namePattern)) continue;
    std::error_code typeError;
    bool directoryEntry = it->is_directory(typeError);
    entries.push_back({std::move(name), directoryEntry ? kAttributeDirectory : kAttributeFile});
  }
  std::sort(entries.begin(), entries.end(),
            [](const DirectoryEntry& a, const DirectoryEntry& b) { return lessIgnoringCase(a.name, b.name); });

  if (!isRoot(dir) && dotEntryMatches(namePattern)) {
    entries.insert(entries.begin(), {{".", kAttributeDirectory}, {"..", kAttributeDirectory}});
  }
  return entries;
}

bool matchesPattern(std::string_view name, std::string_view pattern) {
  if (name == "." || name == "..") return dotEntryMatches(pattern);
  NameParts n = splitName(name);
  NameParts p = splitName(pattern);
  return matchesPart(n.base, p.base) && matchesPart(n.extension, p.extension);
}

}  // namespace kolven::platform
