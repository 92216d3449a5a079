#pragma once
#include <cstdint>

// The glyph table compiled in from Unifont at build time (generated/font_table.cpp).
// Glyph rows are bytes with bit 7 the leftmost pixel: 16 rows of one byte for a
// half-width glyph, 16 rows of two bytes for a double-byte one.
namespace kolven::platform::font_table {

constexpr int kLeadCount = 60;    // 0x81-0x9F, 0xE0-0xFC
constexpr int kTrailCount = 188;  // 0x40-0x7E, 0x80-0xFC
constexpr int kDoubleByteSlots = kLeadCount * kTrailCount;
constexpr uint16_t kNoGlyph = 0xFFFF;

extern const unsigned char halfWidthGlyphs[256 * 16 + 1];
extern const unsigned char halfWidthPresent[256 + 1];
extern const char32_t doubleByteCodePoints[kDoubleByteSlots];  // 0: not mapped
extern const uint16_t doubleByteGlyphIndex[kDoubleByteSlots];  // kNoGlyph: none
extern const int doubleByteGlyphCount;
extern const unsigned char doubleByteGlyphs[];  // 32 bytes per glyph

}  // namespace kolven::platform::font_table
