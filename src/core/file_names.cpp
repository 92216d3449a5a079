#include "core/file_names.h"

#include "core/failure_messages.h"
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

bool holdsWildcard(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

}  // namespace kolven
