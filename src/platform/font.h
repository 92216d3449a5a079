#pragma once
#include <cstdint>

// Glyph lookup over the compiled-in table, by code-page bytes.
namespace kolven::platform {

constexpr int kGlyphHeight = 16;

inline bool isLeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
inline bool isTrailByte(uint8_t b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

// 16 rows of one byte (bit 7 leftmost), or nullptr when the code shows nothing.
const uint8_t* halfWidthGlyph(uint8_t code);
// 16 rows of two bytes (left byte first), or nullptr when the pair has no glyph.
const uint8_t* doubleByteGlyph(uint8_t lead, uint8_t trail);
// The code point of a double-byte character, or 0 when the pair stands for none.
char32_t doubleByteCodePoint(uint8_t lead, uint8_t trail);

}  // namespace kolven::platform
