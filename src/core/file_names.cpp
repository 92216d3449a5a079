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
  const std::string_view last = platform::lastPart(baseName);
  return last.find_first_not_of('.') != std::string_view::npos;
}

std::string upperCasedOwnName(std::string_view name) {
  const size_t cut = platform::lastDirectoryCut(name);
  if (cut == std::string_view::npos) return upperCase(name);
  return std::string(name.substr(0, cut + 1)) + upperCase(name.substr(cut + 1));
}

bool holdsWildcard(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

}  // namespace kolven
