/*
 * Tests names and derives new ones from their text; the control-character check alone refuses by
 * throwing, while the other tests return a bool that the caller must act on.
 */
#include "core/file_names.h"

#include "core/failure_messages.h"
#include "core/text_case.h"
#include "platform/files.h"

namespace kolven {

void refuseControlCharacters(std::string_view name) {
  if (platform::holdsControlCharacter(name)) throw failure(Failure::NameHoldsControlCharacter);
}

bool namesOutputFiles(std::string_view baseName) {
  if (holdsWildcard(baseName)) return false;
  // An empty last part and one of dots alone both give npos in the search below, so one test
  // covers both.
  const std::string_view last = platform::lastPart(baseName);
  return last.find_first_not_of('.') != std::string_view::npos;
}

bool staysBelowDirectory(std::string_view name) {
  const bool drive =
      name.size() >= 2 && name[1] == ':' && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
  // A drive letter is refused even without a separator after it: "C:RUN1" is relative to that
  // drive's own current directory.
  if (drive || (!name.empty() && (name[0] == '\\' || name[0] == '/'))) return false;
  // Trailing blanks are trimmed before comparing, so a part such as ".. " counts as "..", too.
  for (std::string_view part : platform::nameParts(name))
    if (trimTrailingBlanks(part) == "..") return false;
  return true;
}

std::string baseNameOf(std::string_view parameterFileName) {
  const size_t cut = platform::lastDirectoryCut(parameterFileName);
  const size_t ownStart = cut == std::string_view::npos ? 0 : cut + 1;
  const std::string_view own = parameterFileName.substr(ownStart);
  // Searching only the own name keeps dots in directories out of it: "./SUB/RUN1.CFG" is cut after
  // "RUN1". With no dot, npos makes substr take the whole name.
  const size_t dot = own.find('.');
  if (dot == 0 || trimTrailingBlanks(own.substr(0, dot)).empty()) return {};
  // The blanks a chosen name is padded with are no part of it.
  return std::string(parameterFileName.substr(0, ownStart)) + std::string(trimTrailingBlanks(own.substr(0, dot)));
}

std::string upperCasedOwnName(std::string_view name) {
  const size_t cut = platform::lastDirectoryCut(name);
  if (cut == std::string_view::npos) return upperCase(name);
  return std::string(name.substr(0, cut + 1)) + upperCase(name.substr(cut + 1));
}

bool holdsWildcard(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

}  // namespace kolven
