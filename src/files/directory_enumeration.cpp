/*
 * Turns a directory listing fetched in one go into a step-by-step search, with the caller's record
 * holding the entries between calls.
 */
#include "files/directory_enumeration.h"

namespace kolven {

std::string findDirectoryEntry(std::string_view pattern, int16_t& attribute, SearchRecord& record, int16_t& sequence) {
  if (sequence == 0) {
    record.entries = platform::searchDirectory(pattern);
    record.next = 0;
  }
  // This also catches a search that found nothing; the zeroed sequence makes the next call search
  // afresh.
  if (record.next >= record.entries.size()) {
    record.entries.clear();
    record.next = 0;
    attribute = 0;
    sequence = 0;
    return {};
  }
  const platform::DirectoryEntry& entry = record.entries[record.next++];
  attribute = entry.attribute;
  // Never wraps to 0, which would restart the search.
  if (sequence != INT16_MAX && sequence != -1) ++sequence;
  return entry.name;
}

}  // namespace kolven
