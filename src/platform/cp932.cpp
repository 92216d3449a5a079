/*
 * Converts text between CP932 and UTF-8. cp932ToUtf8 splits its input with characterLength, looks
 * each character up and writes it with appendUtf8, putting U+FFFD for what has no code point.
 * utf8ToCp932 decodes with nextCodePoint and searches a reverse table, built from the font's table
 * on first use; a character without a code is left out.
 */
#include "platform/cp932.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/font.h"
#include "platform/font_table.h"

namespace kolven::platform {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Slots run through all the trails of one lead before the next. Leads go from 0x81 to 0x9F and on
// from 0xE0; trails skip 0x7F, so index 62 gives 0x7E and 63 gives 0x80.
uint16_t slotCode(int slot) {
  int li = slot / font_table::kTrailCount, ti = slot % font_table::kTrailCount;
  int lead = li < 31 ? 0x81 + li : 0xE0 + (li - 31);
  int trail = ti < 63 ? 0x40 + ti : 0x80 + (ti - 63);
  return uint16_t(lead << 8 | trail);
}

// Code point -> double-byte code, sorted by code point. Where the code page has
// a character twice, the lowest code wins, except that the NEC-selected rows
// (leads 0xED, 0xEE) give way to any other, as the usual encoders do.
const std::vector<std::pair<char32_t, uint16_t>>& reverseTable() {
  static const std::vector<std::pair<char32_t, uint16_t>> table = [] {
    std::vector<std::pair<char32_t, uint16_t>> all;
    for (int slot = 0; slot < font_table::kDoubleByteSlots; ++slot) {
      char32_t cp = font_table::doubleByteCodePoints[slot];
      if (cp != 0) all.emplace_back(cp, slotCode(slot));
    }
    auto rank = [](uint16_t code) {
      int lead = code >> 8;
      // The flag is compared before the code, so lead 0xFA wins over 0xED although it is higher.
      return std::pair<int, int>(lead == 0xED || lead == 0xEE, code);
    };
    std::sort(all.begin(), all.end(), [&](const auto& a, const auto& b) {
      if (a.first != b.first) return a.first < b.first;
      return rank(a.second) < rank(b.second);
    });
    std::vector<std::pair<char32_t, uint16_t>> unique;
    // The best-ranked code comes first among equal code points, so the later ones are dropped.
    for (const auto& e : all)
      if (unique.empty() || unique.back().first != e.first) unique.push_back(e);
    return unique;
  }();
  return table;
}

// Decodes one UTF-8 sequence at pos; malformed bytes give U+FFFD one at a time.
char32_t nextCodePoint(std::string_view s, size_t& pos) {
  unsigned char c = static_cast<unsigned char>(s[pos++]);
  if (c < 0x80) return c;
  // 0x80 to 0xC1 cannot start a sequence and give -1; 0xF5 and above come out as 2 here and are
  // refused by the next line.
  int extra = c >= 0xF0 && c < 0xF5 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : -1;
  if (extra < 0 || c >= 0xF5) return kReplacement;
  char32_t cp = c & (0x3F >> extra);
  for (int i = 0; i < extra; ++i) {
    // The offending byte is not consumed but decoded next: E3 81 41 gives U+FFFD, then the letter
    // A.
    if (pos >= s.size() || (static_cast<unsigned char>(s[pos]) & 0xC0) != 0x80) return kReplacement;
    cp = cp << 6 | (static_cast<unsigned char>(s[pos++]) & 0x3F);
  }
  return cp;
}

}  // namespace

char32_t singleByteCodePoint(unsigned char code) {
  if (code < 0x80) return code;
  // The half-width katakana block, in the same order: 0xB1 gives U+FF71. A result of 0 means no
  // character, except for code 0 itself.
  if (code >= 0xA1 && code <= 0xDF) return 0xFF61 + (code - 0xA1);
  return 0;
}

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | cp >> 6);
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // U+3042 becomes E3 81 82.
    out += char(0xE0 | cp >> 12);
    out += char(0x80 | (cp >> 6 & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | cp >> 18);
    out += char(0x80 | (cp >> 12 & 0x3F));
    out += char(0x80 | (cp >> 6 & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

size_t characterLength(std::string_view bytes, size_t i) {
  // A lead byte at the end or without a valid trail counts as one byte, so callers stepping by
  // this length always advance and stay within the text. i must be inside bytes.
  return isLeadByte(static_cast<unsigned char>(bytes[i])) && i + 1 < bytes.size() &&
                 isTrailByte(static_cast<unsigned char>(bytes[i + 1]))
             ? 2
             : 1;
}

std::string upperCaseLetters(std::string_view text) {
  std::string out(text);
  // Stepping by characters matters because a trail byte can have a letter's value: in 0x83 0x61
  // the 0x61 must stay.
  for (size_t i = 0; i < out.size(); i += characterLength(out, i)) {
    const auto c = static_cast<unsigned char>(out[i]);
    if (c >= 'a' && c <= 'z') out[i] = char(c - 'a' + 'A');
  }
  return out;
}

std::string cp932ToUtf8(std::string_view bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    auto b = static_cast<unsigned char>(bytes[i]);
    if (characterLength(bytes, i) == 2) {
      char32_t cp = doubleByteCodePoint(b, static_cast<unsigned char>(bytes[i + 1]));
      appendUtf8(out, cp ? cp : kReplacement);
      // Passes the trail byte; the loop's own step passes the lead.
      ++i;
      continue;
    }
    char32_t cp = singleByteCodePoint(b);
    // Byte 0 is a real character, so its 0 is not taken for a failed lookup.
    appendUtf8(out, cp || b == 0 ? cp : kReplacement);
  }
  return out;
}

std::string utf8ToCp932(std::string_view utf8) {
  std::string out;
  const auto& table = reverseTable();
  size_t pos = 0;
  while (pos < utf8.size()) {
    char32_t cp = nextCodePoint(utf8, pos);
    if (cp < 0x80) {
      out += char(cp);
    } else if (cp >= 0xFF61 && cp <= 0xFF9F) {
      out += char(0xA1 + (cp - 0xFF61));
    } else {
      // Paired with 0, below every stored code, the search lands on the character's entry if there
      // is one.
      auto it = std::lower_bound(table.begin(), table.end(), std::pair<char32_t, uint16_t>(cp, 0));
      if (it != table.end() && it->first == cp) {
        out += char(it->second >> 8);
        out += char(it->second & 0xFF);
      }
    }
  }
  return out;
}

}  // namespace kolven::platform
