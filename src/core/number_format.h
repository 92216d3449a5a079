#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The text forms of numbers, used for everything the program shows or writes.
// The body of a real has at most 7 significant digits, correctly rounded from the
// exact value (a dropped 5 rounds up), no zero before the point, and the
// exponent form (1.5E-07) outside the fixed range.
namespace kolven {

// Enough for any body with sign and trailing blank.
constexpr int kMaxNumberText = 16;

// Digits only, no sign. Zero (negative zero too) is "0". An infinity has the
// body "INF" and a NaN "NAN"; the program never forms either on purpose, but
// a stray one must still give a readable text of bounded length.
std::string numberBody(float value);
std::string numberBody(int16_t value);

// Sign character (blank or "-") and body. Negative zero counts as zero.
std::string displayForm(float value);
std::string displayForm(int16_t value);
// Sign character, body, one blank.
std::string spacedForm(float value);
std::string spacedForm(int16_t value);
// The spaced form of a count wider than 16 bits (a file's line count); the same
// text as the 16-bit form for every count that fits in 16 bits.
std::string spacedCountForm(int64_t count);
// Body with "-" for a negative value; no blanks.
std::string bareForm(float value);
std::string bareForm(int16_t value);

// Fast path for the file writers: appends the spaced form at out and returns the
// end. out must have room for kMaxNumberText bytes.
char* appendSpacedForm(char* out, float value);
char* appendSpacedForm(char* out, int16_t value);
// The same for the display form (no trailing blank).
char* appendDisplayForm(char* out, float value);
char* appendDisplayForm(char* out, int16_t value);

// Reads a decimal number from the start of text (blanks before it skipped):
// optional sign, digits with an optional point, optional exponent E with sign and
// digits. Stops at the first character that cannot continue it. Correctly
// rounded to single precision; 0 when the text does not start with a number.
// consumed (optional) receives the number of bytes read, 0 for no number.
// A value beyond the single-precision range becomes the largest finite value of
// its sign, so no setting ever holds an infinity; one too small to represent
// becomes 0 (of its sign).
float parseLeadingNumber(std::string_view text, size_t* consumed = nullptr);

// As parseLeadingNumber, but nothing when the number lies beyond the
// single-precision range (for callers that refuse such a value).
std::optional<float> parseNumberInRange(std::string_view text, size_t* consumed = nullptr);

}  // namespace kolven
