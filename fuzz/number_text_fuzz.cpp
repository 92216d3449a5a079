// The typed-number conversion and the number forms: a typed text reads as the
// correctly rounded value of its leading number (the C library's strtof on the
// bytes it consumed is the reference), a value beyond single precision is told
// apart, and the forms of any value are short, agree with each other and read
// back within half a unit of their seventh digit.
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "core/number_format.h"
#include "core/parameter_set.h"
#include "fuzz_check.h"

namespace {

using namespace kolven;

void checkParse(std::string_view text) {
  size_t consumed = 0;
  const float value = parseLeadingNumber(text, &consumed);
  size_t consumedInRange = 0;
  const std::optional<float> inRange = parseNumberInRange(text, &consumedInRange);
  FUZZ_REQUIRE(consumed <= text.size() && consumedInRange == consumed);
  FUZZ_REQUIRE(!std::isnan(value) && !std::isinf(value));

  const std::string prefix(text.substr(0, consumed));
  FUZZ_REQUIRE(prefix.find('\0') == std::string::npos);
  const float expected = consumed == 0 ? 0.0f : std::strtof(prefix.c_str(), nullptr);
  if (std::isinf(expected)) {
    FUZZ_REQUIRE(value == std::copysign(FLT_MAX, expected));
    FUZZ_REQUIRE(!inRange);
  } else {
    FUZZ_REQUIRE(value == expected);
    FUZZ_REQUIRE(inRange && *inRange == value);
  }
  // Reading the consumed bytes alone gives the same.
  size_t again = 0;
  FUZZ_REQUIRE(parseLeadingNumber(prefix, &again) == value && again == consumed);

  // The menu's whole numbers: to the nearest, a half to the even neighbour.
  if (inRange) {
    const double whole = std::nearbyint(double(*inRange));
    const std::optional<int16_t> rounded = roundToInteger(*inRange);
    if (whole >= -32768 && whole <= 32767)
      FUZZ_REQUIRE(rounded && *rounded == int16_t(whole));
    else
      FUZZ_REQUIRE(!rounded);
  }
}

size_t significantDigits(std::string_view body) {
  size_t digits = 0;
  bool leading = true;
  for (char c : body) {
    if (c == 'E') break;
    if (c < '0' || c > '9') continue;
    if (c != '0') leading = false;
    if (!leading) ++digits;
  }
  return digits;
}

void checkForms(float v) {
  const std::string body = numberBody(v);
  const std::string display = displayForm(v);
  const std::string spaced = spacedForm(v);
  const std::string bare = bareForm(v);
  FUZZ_REQUIRE(display.size() + 1 <= size_t(kMaxNumberText));
  FUZZ_REQUIRE(spaced == display + " ");
  const bool negative = display[0] == '-';
  FUZZ_REQUIRE(display.substr(1) == body && (negative || display[0] == ' '));
  FUZZ_REQUIRE(bare == (negative ? "-" : "") + body);
  char buffer[kMaxNumberText];
  FUZZ_REQUIRE(std::string(buffer, appendSpacedForm(buffer, v)) == spaced);
  FUZZ_REQUIRE(std::string(buffer, appendDisplayForm(buffer, v)) == display);
  if (!std::isfinite(v)) {
    FUZZ_REQUIRE(body == (std::isnan(v) ? "NAN" : "INF"));
    return;
  }
  FUZZ_REQUIRE(significantDigits(body) <= 7);
  size_t consumed = 0;
  parseLeadingNumber(bare, &consumed);
  FUZZ_REQUIRE(consumed == bare.size());
  const double back = std::strtod(bare.c_str(), nullptr);
  if (v == 0) {
    FUZZ_REQUIRE(back == 0);
    return;
  }
  // Seven significant digits: at most half a unit of the seventh away.
  const double magnitude = std::fabs(double(v));
  const double halfUnit = 0.5 * std::pow(10.0, std::floor(std::log10(magnitude)) - 6);
  // (A tie is exactly half a unit; the slack covers strtod's own rounding.)
  FUZZ_REQUIRE(std::fabs(back - double(v)) <= halfUnit + magnitude * 1e-15);
}

void checkIntegerForms(int16_t v) {
  const std::string display = displayForm(v);
  FUZZ_REQUIRE(spacedForm(v) == display + " ");
  FUZZ_REQUIRE(bareForm(v) == (v < 0 ? display : display.substr(1)));
  char buffer[kMaxNumberText];
  FUZZ_REQUIRE(std::string(buffer, appendSpacedForm(buffer, v)) == spacedForm(v));
  FUZZ_REQUIRE(std::string(buffer, appendDisplayForm(buffer, v)) == display);
  FUZZ_REQUIRE(parseNumberInRange(display) == float(v));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  checkParse(text);
  const std::optional<float> value = parseNumberInRange(text);
  if (value) checkForms(*value);
  // Any bit pattern, subnormals, infinities and NaNs included.
  if (size >= 4) {
    float raw;
    std::memcpy(&raw, data, 4);
    checkForms(raw);
    int16_t whole;
    std::memcpy(&whole, data, 2);
    checkIntegerForms(whole);
  }
  return 0;
}
