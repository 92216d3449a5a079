/*
 * Joins words and name, then copies whole characters while they fit in kEntryCells bytes.
 */
#include "core/entry_message.h"

#include "core/screen_layout.h"
#include "core/text_case.h"
#include "platform/cp932.h"

namespace kolven {

std::string entryMessage(std::string_view words, std::string_view name) {
  std::string full(words);
  full.append(trimTrailingBlanks(name));
  std::string message;
  size_t i = 0;
  while (i < full.size()) {
    const size_t width = platform::characterLength(full, i);
    // Tested before copying, so a two-byte character with only one cell left is dropped whole.
    if (message.size() + width > size_t(kEntryCells)) break;
    message.append(full, i, width);
    i += width;
  }
  return message;
}

}  // namespace kolven
