/*
 * Finds glyph rows and code points for code-page bytes in the compiled-in tables. The double-byte
 * lookups share one slot calculation, and a slot outside the code's pairs ends the lookup before
 * any table is read.
 */
#include "platform/font.h"

#include <cstddef>

#include "platform/font_table.h"

namespace kolven::platform {

namespace {

// The table slot of a lead and trail byte, or -1 when they are not a pair.
int slotOf(uint8_t lead, uint8_t trail) {
  if (!isLeadByte(lead) || !isTrailByte(trail)) return -1;
  // Both bytes close up over the gaps in their ranges: lead 0xE0 follows 0x9F as 31 and trail 0x80
  // follows 0x7E as 63, so E0 80 is slot 31 * 188 + 63 = 5891.
  int li = lead <= 0x9F ? lead - 0x81 : 31 + (lead - 0xE0);
  int ti = trail <= 0x7E ? trail - 0x40 : 63 + (trail - 0x80);
  return li * font_table::kTrailCount + ti;
}

}  // namespace

const uint8_t* halfWidthGlyph(uint8_t code) {
  if (!font_table::halfWidthPresent[code]) return nullptr;
  return font_table::halfWidthGlyphs + code * kGlyphHeight;
}

const uint8_t* doubleByteGlyph(uint8_t lead, uint8_t trail) {
  int slot = slotOf(lead, trail);
  if (slot < 0) return nullptr;
  uint16_t index = font_table::doubleByteGlyphIndex[slot];
  if (index == font_table::kNoGlyph) return nullptr;
  return font_table::doubleByteGlyphs + std::size_t(index) * 2 * kGlyphHeight;
}

char32_t doubleByteCodePoint(uint8_t lead, uint8_t trail) {
  int slot = slotOf(lead, trail);
  return slot < 0 ? 0 : font_table::doubleByteCodePoints[slot];
}

}  // namespace kolven::platform
