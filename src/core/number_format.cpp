#include "core/number_format.h"

#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>

namespace kolven {
namespace {

// Nearest doubles of 10^k, k = -60..60 (a float times one of them stays well
// inside the double range).
constexpr int kPow10Bias = 60;
constexpr double kPow10[] = {
    1e-60, 1e-59, 1e-58, 1e-57, 1e-56, 1e-55, 1e-54, 1e-53, 1e-52, 1e-51, 1e-50, 1e-49, 1e-48, 1e-47, 1e-46, 1e-45,
    1e-44, 1e-43, 1e-42, 1e-41, 1e-40, 1e-39, 1e-38, 1e-37, 1e-36, 1e-35, 1e-34, 1e-33, 1e-32, 1e-31, 1e-30, 1e-29,
    1e-28, 1e-27, 1e-26, 1e-25, 1e-24, 1e-23, 1e-22, 1e-21, 1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15, 1e-14, 1e-13,
    1e-12, 1e-11, 1e-10, 1e-9,  1e-8,  1e-7,  1e-6,  1e-5,  1e-4,  1e-3,  1e-2,  1e-1,  1e0,   1e1,   1e2,   1e3,
    1e4,   1e5,   1e6,   1e7,   1e8,   1e9,   1e10,  1e11,  1e12,  1e13,  1e14,  1e15,  1e16,  1e17,  1e18,  1e19,
    1e20,  1e21,  1e22,  1e23,  1e24,  1e25,  1e26,  1e27,  1e28,  1e29,  1e30,  1e31,  1e32,  1e33,  1e34,  1e35,
    1e36,  1e37,  1e38,  1e39,  1e40,  1e41,  1e42,  1e43,  1e44,  1e45,  1e46,  1e47,  1e48,  1e49,  1e50,  1e51,
    1e52,  1e53,  1e54,  1e55,  1e56,  1e57,  1e58,  1e59,  1e60};

// Just enough unsigned big integer for the exact tie decision: the largest
// operand is below 2^260.
struct BigNumber {
  static constexpr int kLimbs = 10;
  uint32_t limb[kLimbs] = {};
  int size = 0;

  explicit BigNumber(uint64_t v) {
    while (v != 0) {
      limb[size++] = uint32_t(v);
      v >>= 32;
    }
  }
  void multiply(uint32_t factor) {
    uint64_t carry = 0;
    for (int i = 0; i < size; ++i) {
      uint64_t t = uint64_t(limb[i]) * factor + carry;
      limb[i] = uint32_t(t);
      carry = t >> 32;
    }
    if (carry != 0) limb[size++] = uint32_t(carry);
  }
  void multiplyByPowerOf5(int n) {
    for (; n >= 13; n -= 13) multiply(1220703125u);  // 5^13
    uint32_t rest = 1;
    for (; n > 0; --n) rest *= 5;
    multiply(rest);
  }
  void shiftLeft(int n) {
    if (size == 0) return;
    int words = n / 32, bits = n % 32;
    if (bits != 0) {
      uint32_t carry = 0;
      for (int i = 0; i < size; ++i) {
        uint32_t next = limb[i] >> (32 - bits);
        limb[i] = (limb[i] << bits) | carry;
        carry = next;
      }
      if (carry != 0) limb[size++] = carry;
    }
    if (words != 0) {
      for (int i = size - 1; i >= 0; --i) limb[i + words] = limb[i];
      for (int i = 0; i < words; ++i) limb[i] = 0;
      size += words;
    }
  }
};

int compare(const BigNumber& a, const BigNumber& b) {
  if (a.size != b.size) return a.size < b.size ? -1 : 1;
  for (int i = a.size - 1; i >= 0; --i) {
    if (a.limb[i] != b.limb[i]) return a.limb[i] < b.limb[i] ? -1 : 1;
  }
  return 0;
}

// Exactly: is mantissa * 2^binExp * 10^k >= whole + 1/2 ?
bool reachesHalf(uint32_t mantissa, int binExp, int k, uint32_t whole) {
  // Compare mantissa * 2^(binExp + k + 1) * 5^k with (2 * whole + 1), moving
  // negative powers to the other side.
  BigNumber left(mantissa);
  BigNumber right(2 * uint64_t(whole) + 1);
  int twos = binExp + k + 1;
  if (k >= 0)
    left.multiplyByPowerOf5(k);
  else
    right.multiplyByPowerOf5(-k);
  if (twos >= 0)
    left.shiftLeft(twos);
  else
    right.shiftLeft(-twos);
  return compare(left, right) >= 0;
}

// A positive finite value as digits * 10^exponent, digits with exactly 7 digits
// (trailing zeros not yet stripped).
struct Decimal {
  uint32_t digits;
  int exponent;
};

Decimal roundToSevenDigits(float magnitude) {
  const uint32_t bits = std::bit_cast<uint32_t>(magnitude);
  const double v = magnitude;
  const int e2 = int((std::bit_cast<uint64_t>(v) >> 52) & 0x7ff) - 1023;  // v in [2^e2, 2^(e2+1))
  // floor(e2 * log10(2)); the true decimal exponent is this or one more.
  const int lower = (e2 * 78913) >> 18;
  int k = 6 - lower - (v >= kPow10[lower + 1 + kPow10Bias] ? 1 : 0);
  double s = v * kPow10[k + kPow10Bias];
  while (s >= 1e7) s = v * kPow10[--k + kPow10Bias];
  while (s < 1e6) s = v * kPow10[++k + kPow10Bias];
  // s carries a relative error below 2^-51, so below 2^-27 in absolute terms;
  // only a remainder that close to one half needs the exact decision.
  uint32_t whole = uint32_t(s);
  const double remainder = s - whole;
  constexpr double kDoubt = 1.0 / (1 << 20);
  if (remainder > 0.5 + kDoubt) {
    ++whole;
  } else if (remainder >= 0.5 - kDoubt) {
    const int biased = int(bits >> 23);
    const uint32_t mantissa = biased == 0 ? (bits & 0x7fffff) : ((bits & 0x7fffff) | 0x800000);
    const int binExp = biased == 0 ? -149 : biased - 150;
    if (reachesHalf(mantissa, binExp, k, whole)) ++whole;
  }
  int exponent = -k;
  if (whole >= 10000000) {
    whole = 1000000;
    ++exponent;
  }
  return {whole, exponent};
}

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

void copyPair(char* out, uint32_t pair) {
  out[0] = kDigitPairs[2 * pair];
  out[1] = kDigitPairs[2 * pair + 1];
}

// Copies a form of at most 16 bytes made in a buffer with room to spare:
// two overlapping fixed-size copies instead of a loop of its length.
char* copyForm(char* out, const char* from, size_t n) {
  if (n >= 8) {
    std::memcpy(out, from, 8);
    std::memcpy(out + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(out, from, 4);
    std::memcpy(out + n - 4, from + n - 4, 4);
  } else {
    for (size_t i = 0; i < n; ++i) out[i] = from[i];
  }
  return out + n;
}

char* writeUnsigned(char* out, uint64_t value) {
  char buf[20];
  int n = 0;
  do {
    buf[n++] = char('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n > 0) *out++ = buf[--n];
  return out;
}

char* writeFloatBody(char* out, float value) {
  if (std::isnan(value)) {
    std::memcpy(out, "NAN", 3);
    return out + 3;
  }
  float magnitude = std::fabs(value);
  if (std::isinf(magnitude)) {
    std::memcpy(out, "INF", 3);
    return out + 3;
  }
  if (magnitude == 0) {
    *out++ = '0';
    return out;
  }
  const Decimal d = roundToSevenDigits(magnitude);
  // The seven digits, then zeros: every part of a form below is copied from
  // here 8 bytes at a time, into a buffer with room for that.
  char digit[16];
  const uint32_t high = d.digits / 10000, low = d.digits % 10000;
  digit[0] = char('0' + high / 100);
  copyPair(digit + 1, high % 100);
  copyPair(digit + 3, low / 100);
  copyPair(digit + 5, low % 100);
  std::memset(digit + 7, '0', 9);
  // The digits without their trailing zeros; the first digit is never 0.
  uint64_t word;
  std::memcpy(&word, digit, 8);
  const uint64_t notZero = (word ^ 0x3030303030303030u) & 0x00ffffffffffffffu;
  const int n = (71 - std::countl_zero(notZero)) >> 3;
  const int e = d.exponent + (7 - n);
  const int k = e + n;  // digits before the point
  char form[32];
  char* end = form;
  if (e >= -7 && e <= 7 && k <= 7) {
    if (e >= 0) {
      std::memcpy(form, digit, 8);  // the digits, then the zeros of e
      end = form + k;
    } else if (k > 0) {
      std::memcpy(form, digit, 8);
      form[k] = '.';
      std::memcpy(form + k + 1, digit + k, 8);
      end = form + n + 1;
    } else {
      form[0] = '.';
      std::memset(form + 1, '0', 8);
      std::memcpy(form + 1 - k, digit, 8);
      end = form + 1 - k + n;
    }
    return copyForm(out, form, size_t(end - form));
  }
  *end++ = digit[0];
  if (n > 1) {
    *end++ = '.';
    std::memcpy(end, digit + 1, 8);
    end += n - 1;
  }
  int x = k - 1;
  *end++ = 'E';
  *end++ = x < 0 ? '-' : '+';
  if (x < 0) x = -x;
  if (x >= 100) *end++ = char('0' + x / 100);
  *end++ = char('0' + x / 10 % 10);
  *end++ = char('0' + x % 10);
  return copyForm(out, form, size_t(end - form));
}

char* writeIntBody(char* out, int16_t value) {
  int v = value;
  return writeUnsigned(out, uint32_t(v < 0 ? -v : v));
}

// Negative zero and NaN are not negative.
bool isNegative(float value) { return value < 0; }

std::string fromBuffer(const char* begin, const char* end) { return std::string(begin, end); }

}  // namespace

std::string numberBody(float value) {
  char buf[kMaxNumberText];
  return fromBuffer(buf, writeFloatBody(buf, value));
}

std::string numberBody(int16_t value) {
  char buf[kMaxNumberText];
  return fromBuffer(buf, writeIntBody(buf, value));
}

char* appendDisplayForm(char* out, float value) {
  *out++ = isNegative(value) ? '-' : ' ';
  return writeFloatBody(out, value);
}

char* appendDisplayForm(char* out, int16_t value) {
  *out++ = value < 0 ? '-' : ' ';
  return writeIntBody(out, value);
}

char* appendSpacedForm(char* out, float value) {
  out = appendDisplayForm(out, value);
  *out++ = ' ';
  return out;
}

char* appendSpacedForm(char* out, int16_t value) {
  out = appendDisplayForm(out, value);
  *out++ = ' ';
  return out;
}

std::string spacedCountForm(int64_t count) {
  char buf[24];
  char* out = buf;
  *out++ = count < 0 ? '-' : ' ';
  out = writeUnsigned(out, count < 0 ? uint64_t(0) - uint64_t(count) : uint64_t(count));
  *out++ = ' ';
  return fromBuffer(buf, out);
}

namespace {

// A form written by its append function, as a string.
template <class Value>
std::string formOf(char* (*append)(char*, Value), Value value) {
  char buf[kMaxNumberText];
  return fromBuffer(buf, append(buf, value));
}

char* appendBareForm(char* out, float value) {
  if (isNegative(value)) *out++ = '-';
  return writeFloatBody(out, value);
}

char* appendBareForm(char* out, int16_t value) {
  if (value < 0) *out++ = '-';
  return writeIntBody(out, value);
}

}  // namespace

std::string displayForm(float value) { return formOf<float>(appendDisplayForm, value); }
std::string displayForm(int16_t value) { return formOf<int16_t>(appendDisplayForm, value); }
std::string spacedForm(float value) { return formOf<float>(appendSpacedForm, value); }
std::string spacedForm(int16_t value) { return formOf<int16_t>(appendSpacedForm, value); }
std::string bareForm(float value) { return formOf<float>(appendBareForm, value); }
std::string bareForm(int16_t value) { return formOf<int16_t>(appendBareForm, value); }

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

struct ParsedNumber {
  float value = 0;
  bool beyondRange = false;
  size_t consumed = 0;
};

// Finds the valid prefix itself, so that the conversion never sees hex, inf,
// nan or a leading "+", and stops exactly where the number ends.
ParsedNumber parseNumber(std::string_view text) {
  ParsedNumber result;
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  size_t start = i;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
    if (!negative) start = i;
  }
  size_t mantissaDigits = 0;
  // Where the first non-zero digit stands: the value is 0.d... * 10^lead.
  long integerDigits = 0;
  long zerosAfterPoint = 0;
  bool seenNonZero = false;
  bool afterPoint = false;
  size_t j = i;
  for (; j < text.size(); ++j) {
    char c = text[j];
    if (isDigit(c)) {
      ++mantissaDigits;
      if (c != '0' || seenNonZero) {
        if (!afterPoint) ++integerDigits;
        seenNonZero = true;
      } else if (afterPoint) {
        ++zerosAfterPoint;
      }
    } else if (c == '.' && !afterPoint) {
      afterPoint = true;
    } else {
      break;
    }
  }
  if (mantissaDigits == 0) return result;
  long exponent = 0;
  if (j < text.size() && (text[j] == 'E' || text[j] == 'e')) {
    size_t x = j + 1;
    bool expNegative = false;
    if (x < text.size() && (text[x] == '-' || text[x] == '+')) {
      expNegative = text[x] == '-';
      ++x;
    }
    if (x < text.size() && isDigit(text[x])) {
      for (; x < text.size() && isDigit(text[x]); ++x) {
        if (exponent < 100000) exponent = exponent * 10 + (text[x] - '0');
      }
      if (expNegative) exponent = -exponent;
      j = x;
    }
  }
  result.consumed = j;
  float value = 0;
  const std::errc error = std::from_chars(text.data() + start, text.data() + j, value).ec;
  if (error == std::errc::result_out_of_range) {
    // The decimal exponent of the leading digit tells overflow from underflow.
    const long lead = integerDigits > 0 ? integerDigits : -zerosAfterPoint;
    if (seenNonZero && lead + exponent > 0) {
      result.beyondRange = true;
      value = FLT_MAX;
    } else {
      value = 0;
    }
    if (negative) value = -value;
  } else if (std::isinf(value)) {
    result.beyondRange = true;
    value = negative ? -FLT_MAX : FLT_MAX;
  }
  result.value = value;
  return result;
}

}  // namespace

float parseLeadingNumber(std::string_view text, size_t* consumed) {
  ParsedNumber n = parseNumber(text);
  if (consumed != nullptr) *consumed = n.consumed;
  return n.value;
}

std::optional<float> parseNumberInRange(std::string_view text, size_t* consumed) {
  ParsedNumber n = parseNumber(text);
  if (consumed != nullptr) *consumed = n.consumed;
  if (n.beyondRange) return std::nullopt;
  return n.value;
}

}  // namespace kolven
