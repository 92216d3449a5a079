#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace kolven {

// The state of one directory search, owned by the caller.
struct SearchRecord {
  std::vector<platform::DirectoryEntry> entries;
  size_t next = 0;
};

// sequence 0 starts a search for the pattern; any other value continues it.
// Returns the next entry's name and attribute and raises sequence, or an empty
// name with attribute and sequence 0 at the end or on failure.
std::string findDirectoryEntry(std::string_view pattern, int16_t& attribute, SearchRecord& record, int16_t& sequence);

}  // namespace kolven
