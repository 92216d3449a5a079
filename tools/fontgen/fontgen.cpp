// Turns a Unifont hex file into the compiled-in glyph table: 8x16 glyphs for
// the single-byte codes the screen shows, 16x16 glyphs and code points for
// every double-byte code of the code page. Usage: fontgen FONT.hex OUT.cpp
#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kLeadCount = 60;    // 0x81-0x9F, 0xE0-0xFC
constexpr int kTrailCount = 188;  // 0x40-0x7E, 0x80-0xFC

int leadByte(int index) { return index < 31 ? 0x81 + index : 0xE0 + (index - 31); }
int trailByte(int index) { return index < 63 ? 0x40 + index : 0x80 + (index - 63); }

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Code point -> glyph bytes (16 for 8x16, 32 for 16x16).
bool readFont(const char* path, std::map<char32_t, std::vector<uint8_t>>& glyphs) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string hex = line.substr(colon + 1);
    if (hex.size() != 32 && hex.size() != 64) continue;
    char32_t cp = char32_t(std::stoul(line.substr(0, colon), nullptr, 16));
    std::vector<uint8_t> bytes;
    bool ok = true;
    for (size_t i = 0; i < hex.size(); i += 2) {
      int hi = hexDigit(hex[i]), lo = hexDigit(hex[i + 1]);
      if (hi < 0 || lo < 0) ok = false;
      bytes.push_back(uint8_t(hi * 16 + lo));
    }
    if (ok) glyphs[cp] = std::move(bytes);
  }
  return true;
}

// The code point of a double-byte code, or 0 when the code page has none.
char32_t decodePair(iconv_t cd, int lead, int trail) {
  char in[2] = {char(lead), char(trail)};
  char32_t out[4] = {};
  char* inPtr = in;
  char* outPtr = reinterpret_cast<char*>(out);
  size_t inLeft = 2, outLeft = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  if (r == size_t(-1) || inLeft != 0 || sizeof out - outLeft != 4) return 0;
  return out[0];
}

// Bytes as an ordinary string literal; octal escapes are always three digits,
// so no escape runs into the next byte.
void writeLiteral(std::ostream& out, const std::vector<uint8_t>& bytes) {
  const size_t perLine = 32;
  if (bytes.empty()) out << "\"\"";
  for (size_t i = 0; i < bytes.size(); i += perLine) {
    out << "\n    \"";
    for (size_t j = i; j < bytes.size() && j < i + perLine; ++j) {
      unsigned b = bytes[j];
      out << '\\' << char('0' + (b >> 6)) << char('0' + ((b >> 3) & 7)) << char('0' + (b & 7));
    }
    out << '"';
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: fontgen FONT.hex OUT.cpp\n";
    return 2;
  }
  std::map<char32_t, std::vector<uint8_t>> font;
  if (!readFont(argv[1], font)) {
    std::cerr << "fontgen: cannot read " << argv[1] << "\n";
    return 1;
  }

  // Single-byte codes: ASCII, half-width katakana and the six frame glyphs.
  std::vector<uint8_t> halfWidth(256 * 16, 0), halfPresent(256, 0);
  std::map<int, char32_t> single;
  for (int c = 0x20; c <= 0x7E; ++c) single[c] = char32_t(c);
  for (int c = 0xA1; c <= 0xDF; ++c) single[c] = char32_t(0xFF61 + (c - 0xA1));
  const char32_t frame[] = {0x2502, 0x2500, 0x250C, 0x2510, 0x2514, 0x2518};
  for (int c = 15; c <= 20; ++c) single[c] = frame[c - 15];
  for (auto [code, cp] : single) {
    auto it = font.find(cp);
    if (it == font.end() || it->second.size() != 16) {
      std::cerr << "fontgen: no 8x16 glyph for U+" << std::hex << unsigned(cp) << "\n";
      return 1;
    }
    std::copy(it->second.begin(), it->second.end(), halfWidth.begin() + code * 16);
    halfPresent[code] = 1;
  }

  iconv_t cd = iconv_open("UTF-32LE", "CP932");
  if (cd == iconv_t(-1)) {
    std::cerr << "fontgen: no CP932 conversion in this C library\n";
    return 1;
  }
  std::vector<char32_t> codePoints(kLeadCount * kTrailCount, 0);
  std::vector<unsigned> glyphIndex(kLeadCount * kTrailCount, 0xFFFF);
  std::vector<uint8_t> glyphs;
  std::map<char32_t, unsigned> indexOf;  // one glyph per code point
  for (int li = 0; li < kLeadCount; ++li) {
    for (int ti = 0; ti < kTrailCount; ++ti) {
      char32_t cp = decodePair(cd, leadByte(li), trailByte(ti));
      if (cp == 0) continue;
      int slot = li * kTrailCount + ti;
      codePoints[slot] = cp;
      auto it = font.find(cp);
      if (it == font.end()) continue;
      auto known = indexOf.find(cp);
      if (known != indexOf.end()) {
        glyphIndex[slot] = known->second;
        continue;
      }
      unsigned index = unsigned(glyphs.size() / 32);
      if (it->second.size() == 32) {
        glyphs.insert(glyphs.end(), it->second.begin(), it->second.end());
      } else {
        // A narrow glyph stands in the middle of the double cell.
        for (uint8_t row : it->second) {
          unsigned wide = unsigned(row) << 4;
          glyphs.push_back(uint8_t(wide >> 8));
          glyphs.push_back(uint8_t(wide & 0xFF));
        }
      }
      indexOf[cp] = index;
      glyphIndex[slot] = index;
    }
  }
  iconv_close(cd);

  std::ostringstream out;
  out << "// Generated by fontgen from " << argv[1] << "; do not edit.\n"
      << "#include \"platform/font_table.h\"\n\n"
      << "namespace kolven::platform::font_table {\n\n";
  out << "const unsigned char halfWidthGlyphs[256 * 16 + 1] =";
  writeLiteral(out, halfWidth);
  out << ";\n\nconst unsigned char halfWidthPresent[256 + 1] =";
  writeLiteral(out, halfPresent);
  out << ";\n\nconst char32_t doubleByteCodePoints[kDoubleByteSlots] = {";
  for (size_t i = 0; i < codePoints.size(); ++i) out << (i % 16 ? " " : "\n    ") << unsigned(codePoints[i]) << ",";
  out << "\n};\n\nconst uint16_t doubleByteGlyphIndex[kDoubleByteSlots] = {";
  for (size_t i = 0; i < glyphIndex.size(); ++i) out << (i % 16 ? " " : "\n    ") << glyphIndex[i] << ",";
  out << "\n};\n\nconst int doubleByteGlyphCount = " << glyphs.size() / 32 << ";\n\n";
  out << "const unsigned char doubleByteGlyphs[" << glyphs.size() << " + 1] =";
  writeLiteral(out, glyphs);
  out << ";\n\n}  // namespace kolven::platform::font_table\n";

  std::ofstream file(argv[2], std::ios::binary);
  file << out.str();
  if (!file.flush()) {
    std::cerr << "fontgen: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
