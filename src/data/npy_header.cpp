/*
 * Turns the first bytes of a .npy file into a layout, or into a reason for refusing it.
 * parseNpyHeader checks the magic, version and length, then hands the dictionary text to
 * LiteralReader, which parses it by recursive descent into a tree of Literal values. The three
 * entries needed are looked up in that tree and checked for type before the layout is filled.
 * Nothing here touches the file, so the caller must pass enough bytes to hold the whole header.
 */
#include "data/npy_header.h"

#include <string>
#include <vector>

namespace kolven {

namespace {

// One value of the header's literal.
struct Literal {
  enum class Type { Text, Integer, True, False, None, Sequence, Mapping };
  Type type = Type::None;
  std::string text;
  int64_t integer = 0;
  std::vector<Literal> items;  // a tuple's or list's items; a dict's keys and values in turn
};

// Reads the few forms a header holds: quoted texts, whole numbers, True,
// False, None, tuples, lists and dicts, nested a few deep.
class LiteralReader {
 public:
  explicit LiteralReader(std::string_view text) : text_(text) {}

  // Chooses the form from the first character after blanks. The value must be fresh, as texts and
  // items are appended to it. After false the position is left where reading stopped, so the whole
  // parse has to be given up.
  bool read(Literal& value, int depth = 0) {
    // The depth bound keeps nested brackets from exhausting the stack; a usual header needs only
    // 2, for the sizes inside the shape inside the dict.
    if (depth > kMaxDepth) return false;
    skipBlanks();
    if (at_ >= text_.size()) return false;
    const char c = text_[at_];
    if (c == '\'' || c == '"') return readText(value);
    if (c == '(' || c == '[') return readSequence(value, c == '(' ? ')' : ']', depth);
    if (c == '{') return readMapping(value, depth);
    if (c == '-' || c == '+' || (c >= '0' && c <= '9')) return readInteger(value);
    for (auto [word, type] : {std::pair{"True", Literal::Type::True}, std::pair{"False", Literal::Type::False},
                              std::pair{"None", Literal::Type::None}}) {
      if (text_.substr(at_).starts_with(word)) {
        at_ += std::string_view(word).size();
        value.type = type;
        return true;
      }
    }
    return false;
  }

  // Only blanks (the header is padded with them and ends in a line feed) may follow.
  bool atEnd() {
    skipBlanks();
    return at_ == text_.size();
  }

 private:
  static constexpr int kMaxDepth = 8;

  void skipBlanks() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\t' || text_[at_] == '\r'))
      ++at_;
  }

  bool take(char c) {
    skipBlanks();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }

  // An escape yields the character after the backslash as it stands, so \n gives the letter n; a
  // text without its closing quote fails.
  bool readText(Literal& value) {
    const char quote = text_[at_++];
    value.type = Literal::Type::Text;
    while (at_ < text_.size()) {
      const char c = text_[at_++];
      if (c == quote) return true;
      if (c == '\\') {
        if (at_ == text_.size()) return false;
        value.text.push_back(text_[at_++]);
        continue;
      }
      value.text.push_back(c);
    }
    return false;
  }

  bool readInteger(Literal& value) {
    bool negative = false;
    if (text_[at_] == '-' || text_[at_] == '+') negative = text_[at_++] == '-';
    int digits = 0;
    int64_t n = 0;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
      // Keeps n * 10 + 9 within 64 bits, whatever the next digit; this refuses a few of the
      // largest values that would still fit.
      if (n > (INT64_MAX - 9) / 10) return false;
      n = n * 10 + (text_[at_++] - '0');
      ++digits;
    }
    if (digits == 0) return false;
    if (at_ < text_.size() && (text_[at_] == 'L' || text_[at_] == 'l')) ++at_;  // written by old writers
    value.type = Literal::Type::Integer;
    value.integer = negative ? -n : n;
    return true;
  }

  // A closing bracket is accepted after an item or after a comma, so (3, 4) and (3, 4,) give the
  // same two items. One item in brackets is a sequence too, comma or not.
  bool readSequence(Literal& value, char close, int depth) {
    ++at_;
    value.type = Literal::Type::Sequence;
    if (take(close)) return true;
    for (;;) {
      Literal item;
      if (!read(item, depth + 1)) return false;
      value.items.push_back(std::move(item));
      if (take(close)) return true;
      if (!take(',')) return false;
      if (take(close)) return true;
    }
  }

  bool readMapping(Literal& value, int depth) {
    ++at_;
    value.type = Literal::Type::Mapping;
    if (take('}')) return true;
    for (;;) {
      Literal key, item;
      if (!read(key, depth + 1) || !take(':') || !read(item, depth + 1)) return false;
      value.items.push_back(std::move(key));
      value.items.push_back(std::move(item));
      if (take('}')) return true;
      if (!take(',')) return false;
      if (take('}')) return true;
    }
  }

  std::string_view text_;
  size_t at_ = 0;
};

// Looks at every second item, the keys, so a value that reads like a key is not taken for one. The
// first of equal keys wins; null when there is none.
const Literal* entry(const Literal& mapping, std::string_view key) {
  for (size_t k = 0; k + 1 < mapping.items.size(); k += 2)
    if (mapping.items[k].type == Literal::Type::Text && mapping.items[k].text == key) return &mapping.items[k + 1];
  return nullptr;
}

// Starts at the highest byte: 76 00 in hex gives 0x76 = 118. The cast to uint8_t keeps bytes from
// 0x80 up from being sign-extended.
uint32_t littleEndian(std::string_view bytes, size_t at, int count) {
  uint32_t n = 0;
  for (int k = count - 1; k >= 0; --k) n = n << 8 | uint8_t(bytes[at + size_t(k)]);
  return n;
}

NpyHeader refused(NpyRefusal why) {
  NpyHeader header;
  header.refusal = why;
  return header;
}

// '<f4', '>i2', '|u1', '|b1', '=f8': the order, the kind and the size.
bool readType(std::string_view descr, NpyLayout& layout) {
  if (descr.empty()) return false;
  char order = '=';
  if (descr[0] == '<' || descr[0] == '>' || descr[0] == '|' || descr[0] == '=') {
    order = descr[0];
    descr.remove_prefix(1);
  }
  if (descr == "?") descr = "b1";
  if (descr.size() != 2) return false;
  // A character that is no digit gives a number the size checks below refuse.
  layout.itemBytes = descr[1] - '0';
  switch (descr[0]) {
    case 'f':
      layout.kind = NpyLayout::Kind::Float;
      if (layout.itemBytes != 2 && layout.itemBytes != 4 && layout.itemBytes != 8) return false;
      break;
    case 'i':
    case 'u':
      layout.kind = descr[0] == 'i' ? NpyLayout::Kind::Signed : NpyLayout::Kind::Unsigned;
      if (layout.itemBytes != 1 && layout.itemBytes != 2 && layout.itemBytes != 4 && layout.itemBytes != 8)
        return false;
      break;
    case 'b':
      layout.kind = NpyLayout::Kind::Bool;
      if (layout.itemBytes != 1) return false;
      break;
    default:
      return false;
  }
  // '=' is the writer's own order; the files of today's machines are little-endian.
  layout.bigEndian = order == '>';
  return true;
}

}  // namespace

NpyHeader parseNpyHeader(std::string_view start) {
  constexpr std::string_view kMagic = "\x93NUMPY";
  if (start.size() < 10 || start.substr(0, kMagic.size()) != kMagic) return refused(NpyRefusal::Damaged);
  const uint8_t major = uint8_t(start[6]);
  if (major < 1 || major > 3) return refused(NpyRefusal::Damaged);
  // Version 1 stores the length in two bytes, later ones in four, so the dictionary begins at byte
  // 10 or 12.
  const size_t lengthBytes = major == 1 ? 2 : 4;
  if (start.size() < 8 + lengthBytes) return refused(NpyRefusal::Damaged);
  const int64_t length = littleEndian(start, 8, int(lengthBytes));
  const int64_t offset = int64_t(8 + lengthBytes) + length;
  // Also makes sure that the substr below takes the whole dictionary: a length of 118 in version 1
  // ends at 128, where the values start.
  if (offset > kMaxNpyHeaderBytes || offset > int64_t(start.size())) return refused(NpyRefusal::Damaged);

  LiteralReader reader(start.substr(8 + lengthBytes, size_t(length)));
  Literal dict;
  if (!reader.read(dict) || !reader.atEnd() || dict.type != Literal::Type::Mapping) return refused(NpyRefusal::Damaged);
  const Literal* descr = entry(dict, "descr");
  const Literal* fortran = entry(dict, "fortran_order");
  const Literal* shape = entry(dict, "shape");
  if (!descr || !fortran || !shape) return refused(NpyRefusal::Damaged);
  if (fortran->type != Literal::Type::True && fortran->type != Literal::Type::False)
    return refused(NpyRefusal::Damaged);
  if (shape->type != Literal::Type::Sequence) return refused(NpyRefusal::Damaged);
  for (const Literal& size : shape->items)
    if (size.type != Literal::Type::Integer || size.integer < 0) return refused(NpyRefusal::Damaged);

  // The type is judged before the number of sizes, so a three-dimensional array of a type not read
  // is refused for its type.
  NpyLayout layout;
  // A list of fields is a structured type.
  if (descr->type != Literal::Type::Text || !readType(descr->text, layout)) return refused(NpyRefusal::TypeNotRead);
  if (shape->items.size() != 2) return refused(NpyRefusal::NotTwoDimensional);
  layout.fortranOrder = fortran->type == Literal::Type::True;
  layout.rows = shape->items[0].integer;
  layout.columns = shape->items[1].integer;
  layout.dataOffset = offset;
  NpyHeader header;
  header.layout = layout;
  return header;
}

}  // namespace kolven
