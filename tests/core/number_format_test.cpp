/*
 * Checks the conversion between numbers and text against a slow but exact reference. exactDecimal
 * expands a float into all its decimal digits, roundHalfUp7 cuts these to seven, and referenceBody
 * lays them out as fixed or exponent text. The tests compare the formatter with that text over
 * chosen and random floats, and compare the reference with the C library where the two rounding
 * rules agree. Parsing is tested by a table and by reading formatted text back.
 */
#include "core/number_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace kolven {
namespace {

// ---- Independent reference: exact decimal expansion with big integers ----

// Plain arrays rather than strings and vectors keep this quick in unoptimised
// and sanitizer builds.
struct ExactDecimal {
  // Not terminated: only the first length characters count. The longest expansion of a float has
  // 112 digits, so 200 leave room.
  char digits[200];  // no leading zero
  int length;
  int exponent;  // value = digits * 10^exponent
};

// The value is the sum of limb[i] * 10^(9i) for i below size. A 24-bit mantissa times 5^149 needs
// 13 limbs, well within the array.
struct Limbs {
  uint32_t limb[24];  // base 10^9, least significant first
  int size;
};

void multiplyLimbs(Limbs& n, uint32_t factor) {
  uint64_t carry = 0;
  for (int i = 0; i < n.size; ++i) {
    // The largest limb times the largest factor is about 4.3E+18, so product and carry fit in 64
    // bits.
    uint64_t t = uint64_t(n.limb[i]) * factor + carry;
    n.limb[i] = uint32_t(t % 1000000000u);
    carry = t / 1000000000u;
  }
  // The carry can itself reach 10^9 or more, as with the factor 5^13, and may then need two new
  // limbs.
  while (carry != 0) {
    n.limb[n.size++] = uint32_t(carry % 1000000000u);
    carry /= 1000000000u;
  }
}

// Takes zero or a positive finite float; a set sign bit would spill into the exponent taken from
// bits >> 23. For 0.5 the mantissa is 2^23 and binExp is -24, so the digits are 2^23 * 5^24 = 5 *
// 10^23 with exponent -24.
ExactDecimal exactDecimal(float positive) {
  uint32_t bits = std::bit_cast<uint32_t>(positive);
  int biased = int(bits >> 23);
  uint32_t mantissa = bits & 0x7fffff;
  // A subnormal has no implicit leading bit and shares the scale of the smallest normal exponent,
  // 1 - 150 = -149.
  int binExp = -149;
  if (biased != 0) {
    mantissa |= 0x800000;
    binExp = biased - 150;
  }
  Limbs n{{mantissa}, 1};
  ExactDecimal d{};
  if (binExp >= 0) {
    // Powers of two go in by steps that fit 32 bits; the largest, 2^104, is done as 29 + 29 + 29 +
    // 17.
    for (int left = binExp; left > 0; left -= std::min(left, 29)) {
      multiplyLimbs(n, 1u << std::min(left, 29));
    }
  } else {
    // m * 2^-k = m * 5^k / 10^k
    for (int left = -binExp; left > 0;) {
      // 5^13 = 1220703125 is the highest power of five that fits in 32 bits.
      int step = std::min(left, 13);
      uint32_t f = 1;
      for (int i = 0; i < step; ++i) f *= 5;
      multiplyLimbs(n, f);
      left -= step;
    }
    d.exponent = binExp;
  }
  char all[24 * 9];
  int total = 9 * n.size;
  for (int i = 0; i < n.size; ++i) {
    uint32_t l = n.limb[i];
    // Each limb fills exactly nine places from the right, inner zeros included, so that the limbs
    // join up without gaps.
    for (int j = 0; j < 9; ++j, l /= 10) all[total - 1 - 9 * i - j] = char('0' + l % 10);
  }
  // One digit is always kept, so zero comes out as the single digit "0", which referenceBody tests
  // for.
  int first = 0;
  while (first < total - 1 && all[first] == '0') ++first;
  d.length = total - first;
  std::memcpy(d.digits, all + first, d.length);
  return d;
}

// True when the digits after the 7th are exactly 5 followed by zeros.
bool isExactTie(const ExactDecimal& d) {
  // With seven digits or fewer nothing is dropped, so there is no tie.
  if (d.length <= 7 || d.digits[7] != '5') return false;
  for (int i = 8; i < d.length; ++i) {
    if (d.digits[i] != '0') return false;
  }
  return true;
}

struct Rounded {
  std::string digits;  // at most 7, no trailing zero
  int exponent;
};

// Rounds on the eighth digit alone, which is enough for half up: 12345665 keeps 1234566, sees a 5
// and becomes 1234567 with exponent 1. Rounding happens before trailing zeros are trimmed, since a
// carry can create new ones.
Rounded roundHalfUp7(const ExactDecimal& exact) {
  char kept[8] = {};
  int n = std::min(exact.length, 7);
  std::memcpy(kept, exact.digits, n);
  // Each dropped digit raises the exponent by one, so the kept digits stand for the same
  // magnitude.
  int exponent = exact.exponent + (exact.length - n);
  if (exact.length > 7 && exact.digits[7] >= '5') {
    int i = 6;
    while (i >= 0 && kept[i] == '9') kept[i--] = '0';
    if (i >= 0) {
      ++kept[i];
    } else {
      // All seven digits were nines and are now zeros. 99999996 thus becomes 1000000 with exponent
      // 2, trimmed below to 1 with exponent 8.
      kept[0] = '1';
      ++exponent;
    }
  }
  while (n > 1 && kept[n - 1] == '0') {
    --n;
    ++exponent;
  }
  return {std::string(kept, n), exponent};
}

std::string referenceBody(const ExactDecimal& exact) {
  if (exact.length == 1 && exact.digits[0] == '0') return "0";
  Rounded d = roundHalfUp7(exact);
  int n = int(d.digits.size());
  int e = d.exponent;
  // k is the number of digits before the decimal point; zero or less means zeros follow the point.
  // 63.25 has digits 6325, e = -2 and k = 2. For .05, e = -2 and k = -1, so one zero goes in
  // before the 5.
  int k = e + n;
  // Both limits matter: 1E+07 has e = 7 but k = 8 and takes the exponent form, and .00000015 fails
  // by e = -8 although its k is only -6.
  if (std::abs(e) <= 7 && k <= 7) {
    if (e >= 0) return d.digits + std::string(e, '0');
    if (k > 0) return std::string(d.digits, 0, size_t(k)).append(".").append(d.digits, size_t(k));
    return std::string(1, '.').append(size_t(-k), '0').append(d.digits);
  }
  std::string body = d.digits.substr(0, 1);
  if (n > 1) body.append(".").append(d.digits, 1);
  // With the point after the first digit the exponent is one less than k: 15 with e = -8 has k =
  // -6 and gives 1.5E-07.
  int x = k - 1;
  std::string xs = std::to_string(std::abs(x));
  if (xs.size() < 2) xs.insert(0, 1, '0');
  return body + "E" + (x < 0 ? "-" : "+") + xs;
}

// ---- Tests ----

TEST(NumberFormat, SpacedFormsOfKnownValues) {
  struct Case {
    float value;
    const char* spaced;
  };
  const Case cases[] = {
      {0.0f, " 0 "},
      {-0.0f, " 0 "},
      {-0.5f, "-.5 "},
      {0.05f, " .05 "},
      {-0.25f, "-.25 "},
      {1.5f, " 1.5 "},
      {-2.0f, "-2 "},
      {1e6f, " 1000000 "},
      {1e7f, " 1E+07 "},
      {0.0000001f, " .0000001 "},
      {0.00000015f, " 1.5E-07 "},
      {1234567.5f, " 1234568 "},
      {1234566.5f, " 1234567 "},  // an exact tie rounds up, not to even
      {12345665.0f, " 1.234567E+07 "},
      {9999999.6f, " 1E+07 "},
      {9999999.5f, " 1E+07 "},
      {12345678.0f, " 1.234568E+07 "},
      {-12345678.0f, "-1.234568E+07 "},
      {0.00012345f, " 1.2345E-04 "},
      {3.4e38f, " 3.4E+38 "},
      {FLT_MAX, " 3.402823E+38 "},
      {FLT_MIN, " 1.175494E-38 "},
      {std::bit_cast<float>(uint32_t(1)), " 1.401298E-45 "},
      {63.25f, " 63.25 "},
      {0.1f, " .1 "},
      {123.456f, " 123.456 "},
      {9.5e-7f, " 9.5E-07 "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(spacedForm(c.value), c.spaced) << "value " << double(c.value);
    char buf[kMaxNumberText];
    // The returned end pointer sets the length, so the test relies on no terminator in buf.
    EXPECT_EQ(std::string(buf, appendSpacedForm(buf, c.value)), c.spaced);
  }
}

// The forms differ only around the body: display keeps a blank for a plus sign, bare drops it, and
// numberBody drops the minus too. Negative zero shows no minus.
TEST(NumberFormat, DisplayAndBareFormsShareTheBody) {
  EXPECT_EQ(displayForm(-42.0f), "-42");
  EXPECT_EQ(displayForm(42.0f), " 42");
  EXPECT_EQ(bareForm(-.25f), "-.25");
  EXPECT_EQ(bareForm(-0.0f), "0");
  EXPECT_EQ(numberBody(-1.5f), "1.5");
  EXPECT_EQ(bareForm(-1e-20f), "-1E-20");
  // Never forming them on purpose, a stray infinity or NaN still stays short.
  EXPECT_EQ(spacedForm(-INFINITY), "-INF ");
  EXPECT_EQ(bareForm(NAN), "NAN");
}

TEST(NumberFormat, IntegerForms) {
  struct Case {
    int16_t value;
    const char* spaced;
    const char* bare;
  };
  const Case cases[] = {
      {0, " 0 ", "0"},
      {12, " 12 ", "12"},
      {-3, "-3 ", "-3"},
      {32767, " 32767 ", "32767"},
      {-32768, "-32768 ", "-32768"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(spacedForm(c.value), c.spaced);
    EXPECT_EQ(bareForm(c.value), c.bare);
    // The display form is the spaced form without its trailing blank.
    EXPECT_EQ(displayForm(c.value), std::string(c.spaced, std::strlen(c.spaced) - 1));
    char buf[kMaxNumberText];
    EXPECT_EQ(std::string(buf, appendSpacedForm(buf, c.value)), c.spaced);
  }
  // 32768 does not fit in 16 bits, so the magnitude must be taken in a wider type.
  EXPECT_EQ(numberBody(int16_t(-32768)), "32768");
}

TEST(NumberFormat, WideCountsKeepTheSixteenBitFormWhereTheyFit) {
  for (int v = -32768; v <= 32767; ++v) ASSERT_EQ(spacedCountForm(v), spacedForm(int16_t(v))) << v;
  EXPECT_EQ(spacedCountForm(59400), " 59400 ");
  // The lowest 64-bit value has no positive counterpart in its own type, which makes it the hard
  // case for taking the sign off.
  EXPECT_EQ(spacedCountForm(INT64_MIN), "-9223372036854775808 ");
}

// Floats at and around every kind of rounding decision, against the exact
// reference: 7-digit halfway points, powers of ten, subnormals, random bits.
TEST(NumberFormat, MatchesExactReference) {
  std::vector<float> values;
  // The fixed seed gives the same values on each run, so a failure can be repeated.
  std::mt19937 rng(20261220);
  auto addWithNeighbours = [&](float f) {
    if (!std::isfinite(f)) return;
    values.push_back(f);
    values.push_back(std::nextafter(f, INFINITY));
    values.push_back(std::nextafter(f, -INFINITY));
  };
  for (int e = -46; e <= 38; ++e) {
    addWithNeighbours(float(std::pow(10.0, e)));
    std::uniform_int_distribution<uint32_t> seven(1000000, 9999999);
    for (int i = 0; i < 300; ++i) {
      // The first round uses 9999999.5, whose rounding carries through all seven digits into the
      // next power of ten.
      uint32_t d = i == 0 ? 9999999 : seven(rng);
      addWithNeighbours(float((d + 0.5) * std::pow(10.0, e - 6)));
    }
  }
  // Exact ties: halves in the 7-digit range, 8-digit integers ending in 5.
  for (int i = 0; i < 20000; ++i) {
    // From 2^23 = 8388608 on a float has no room for a half, so the larger of these are whole
    // numbers and not ties.
    values.push_back(float(1000000 + (rng() % 9000000)) + 0.5f);
    // The largest is 10000000 + 6777200 + 5 = 16777205, below 2^24, so each integer is held
    // exactly and its final 5 is a true tie.
    values.push_back(float(10000000 + 10 * (rng() % 677721) + 5));
  }
  // Floats whose dropped digits lie within 1E-7 of one half without being a
  // tie (found by a search over all floats): the close decisions either way.
  const uint32_t nearHalf[] = {0x02d9d18f, 0x08712544, 0x1654cf03, 0x17fe4488, 0x256d09dd, 0x28534414, 0x2c795362,
                               0x2e0b2a7f, 0x34be9ce9, 0x3620e5b5, 0x36e56336, 0x3809cba8, 0x698c2054, 0x6abe52c1,
                               0x6de5ca5b, 0x7ed09747, 0x0517496f, 0x074f33e1, 0x0f798b66, 0x12317b8e, 0x18950798,
                               0x1a973c8c, 0x241d0219, 0x245c6c06, 0x29fce46f, 0x2bd9c8ac, 0x3166b4e2, 0x31d1e2c1,
                               0x39ac3e92, 0x3aae9c6d, 0x64c12a1b, 0x651f8db3, 0x66fbeaff, 0x67739d20, 0x6a52307e,
                               0x6afe51fb, 0x7039ce89, 0x7161c023, 0x742c7816, 0x7b1a39ba, 0x7b4894f4, 0x7c27b58a,
                               0x0361e612, 0x058b149a, 0x06ce41dd, 0x095f9550, 0x0dc7a2b8, 0x137eb11a};
  for (uint32_t b : nearHalf) values.push_back(std::bit_cast<float>(b));
  // These are the smallest subnormals; the next loop takes the largest, just below FLT_MIN.
  for (uint32_t b = 1; b < 3000; ++b) values.push_back(std::bit_cast<float>(b));
  for (uint32_t b = 0x7fffff; b > 0x7fffff - 3000; --b) values.push_back(std::bit_cast<float>(b));
  values.push_back(FLT_MAX);
  values.push_back(FLT_MIN);
  for (int i = 0; i < 300000; ++i) {
    float f = std::bit_cast<float>(uint32_t(rng()));
    if (std::isfinite(f)) values.push_back(f);
  }

  int failures = 0;
  int ties = 0;
  for (float f : values) {
    ExactDecimal exact = exactDecimal(std::fabs(f));
    if (isExactTie(exact)) ++ties;
    std::string body = referenceBody(exact);
    for (float v : {f, -f}) {
      char buf[kMaxNumberText];
      std::string got(buf, appendSpacedForm(buf, v));
      // -0.0 < 0 is false, so both zeros are expected with a leading blank.
      std::string want = (v < 0 ? "-" : " ") + body + " ";
      // failures goes up only on a mismatch; the first ten are printed in detail, and the rest are
      // just counted.
      if (got != want && ++failures <= 10) {
        ADD_FAILURE() << "bits " << std::hex << std::bit_cast<uint32_t>(v) << std::dec << ": got \"" << got
                      << "\", want \"" << want << "\"";
      }
    }
  }
  EXPECT_EQ(failures, 0);
  // The table must really hold exact halfway cases, or the tie path goes untested.
  EXPECT_GT(ties, 10000);
}

// Every positive float (negatives share the path). Opt-in, as it takes about a
// minute on 15 cores in an optimised build:
//   test_app --gtest_also_run_disabled_tests --gtest_filter='*EveryFloat*'
TEST(NumberFormat, DISABLED_EveryFloatMatchesExactReference) {
  // hardware_concurrency may return 0 when the number is unknown; one thread is then used.
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  std::atomic<uint64_t> failures{0};
  std::atomic<uint32_t> firstBad{0};
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      // Thread t takes every threads-th bit pattern from 1 + t, so the threads share the range
      // without overlap. 0x7f800000 is infinity, where the finite floats end.
      for (uint64_t b = 1 + t; b < 0x7f800000u; b += threads) {
        float f = std::bit_cast<float>(uint32_t(b));
        char buf[kMaxNumberText];
        char* end = appendSpacedForm(buf, f);
        std::string want(1, ' ');
        want.append(referenceBody(exactDecimal(f))).push_back(' ');
        // Only the thread that raises the count from 0 stores its bits. That is the first failure
        // noticed, not necessarily the lowest pattern.
        if (std::string_view(buf, size_t(end - buf)) != want && failures++ == 0) {
          firstBad = uint32_t(b);
        }
      }
    });
  }
  for (std::thread& th : pool) th.join();
  EXPECT_EQ(failures.load(), 0u) << "first at bits " << std::hex << firstBad.load();
}

// Guards the reference itself: away from exact ties its digits agree with the C
// library's correctly rounded output.
TEST(NumberFormat, ReferenceAgreesWithCLibraryAwayFromTies) {
  std::mt19937 rng(7);
  int checked = 0;
  for (int i = 0; i < 20000; ++i) {
    float f = std::fabs(std::bit_cast<float>(uint32_t(rng())));
    if (!std::isfinite(f) || f == 0) continue;
    ExactDecimal exact = exactDecimal(f);
    // On a tie the library may round to even while the reference rounds up, so the two need not
    // agree.
    if (isExactTie(exact)) continue;
    Rounded rounded = roundHalfUp7(exact);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6e", double(f));
    // In "1.234568e+07" the digits are at 0 and 2 to 7, and the exponent starts at 9. Counting the
    // digits as a whole number gives 7 - 7 + 1 = 1, matching Rounded's exponent.
    std::string libDigits = std::string(1, buf[0]) + std::string(buf + 2, 6);
    while (libDigits.size() > 1 && libDigits.back() == '0') libDigits.pop_back();
    int libExp = std::atoi(buf + 9) - int(libDigits.size()) + 1;
    ASSERT_EQ(rounded.digits, libDigits) << buf;
    ASSERT_EQ(rounded.exponent, libExp) << buf;
    ++checked;
  }
  EXPECT_GT(checked, 19000);
}

TEST(NumberFormat, ParseLeadingNumber) {
  struct Case {
    const char* text;
    float value;
    size_t consumed;
  };
  // The count includes leading blanks: "  -3.5E-2," uses 2 + 7 = 9. An exponent mark without
  // digits is left unread, so "1e+" uses 1. Overflow gives the largest float of that sign with the
  // whole number consumed, and text without a number gives 0 and uses nothing.
  const Case cases[] = {
      {"12abc", 12, 2},
      {"abc", 0, 0},
      {"", 0, 0},
      {"1e2", 100, 3},
      {".5", 0.5f, 2},
      {"-.25", -0.25f, 4},
      {"+7", 7, 2},
      {"  -3.5E-2,", -0.035f, 9},
      {"1e", 1, 1},
      {"1e+", 1, 1},
      {"1E-x", 1, 1},
      {".", 0, 0},
      {"-", 0, 0},
      {"-.e5", 0, 0},
      {"5.", 5, 2},
      {"1.2.3", 1.2f, 3},
      {"0x1A", 0, 1},  // never read as hex
      {"inf", 0, 0},
      {"nan", 0, 0},
      {"1,5", 1, 1},
      {"0.1", 0.1f, 3},
      {"16777217", 16777216.0f, 8},  // halfway between floats: to even
      {"16777219", 16777220.0f, 8},
      {"0.333333333333333333333333333", 1.0f / 3.0f, 29},
      {"3.4028235e38", FLT_MAX, 12},
      {"1.4e-45", std::bit_cast<float>(uint32_t(1)), 7},
      {"1e-50", 0, 5},
      {"1e39", FLT_MAX, 4},
      {"-1e39", -FLT_MAX, 5},
      {"1e99999999999999", FLT_MAX, 16},
      {"0.0000000000000000000000000000000000000000000000000001e60", 1e8f, 57},
  };
  for (const Case& c : cases) {
    // 99 matches no expected count, so a call that leaves consumed unset is caught.
    size_t consumed = 99;
    float v = parseLeadingNumber(c.text, &consumed);
    EXPECT_EQ(v, c.value) << '"' << c.text << '"';
    EXPECT_EQ(consumed, c.consumed) << '"' << c.text << '"';
  }
  // Zero and negative zero compare equal, so the sign kept on underflow needs its own check.
  EXPECT_TRUE(std::signbit(parseLeadingNumber("-1e-60")));
}

// Unlike parseLeadingNumber, overflow gives no value here; underflow and text without a number
// still give 0.
TEST(NumberFormat, ParseNumberInRangeRefusesOverflowOnly) {
  EXPECT_FALSE(parseNumberInRange("1e39").has_value());
  EXPECT_FALSE(parseNumberInRange("-4e38").has_value());
  EXPECT_EQ(parseNumberInRange("1e-60"), 0.0f);
  EXPECT_EQ(parseNumberInRange("3.4e38"), 3.4e38f);
  EXPECT_EQ(parseNumberInRange("xyz"), 0.0f);
}

TEST(NumberFormat, BareFormReadsBackToTheSameText) {
  std::mt19937 rng(99);
  for (int i = 0; i < 20000; ++i) {
    float f = std::bit_cast<float>(uint32_t(rng()));
    if (!std::isfinite(f)) continue;
    std::string text = bareForm(f);
    size_t consumed = 0;
    float back = parseLeadingNumber(text, &consumed);
    ASSERT_EQ(consumed, text.size()) << text;
    // Seven digits may not restore the same float, so the texts are compared and not the values.
    ASSERT_EQ(bareForm(back), text);
  }
}

}  // namespace
}  // namespace kolven
