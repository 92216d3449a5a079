#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// Conversion between the code page's bytes and Unicode text, over the same
// table the font uses.
namespace kolven::platform {

// The bytes the character at i takes: 2 for a lead byte followed by a trail
// byte, otherwise 1. Walking a name by it never takes a trail byte for a
// character of its own (0x5C, the code of "\", is one).
size_t characterLength(std::string_view bytes, size_t i);
// Letters a..z to upper case, character by character: a double-byte character
// is kept as it is, so two different characters never become the same.
std::string upperCaseLetters(std::string_view text);
// The code point of a single-byte code (ASCII and half-width katakana), or 0.
char32_t singleByteCodePoint(unsigned char code);
void appendUtf8(std::string& out, char32_t cp);
// Code-page bytes as UTF-8; a byte or pair that stands for nothing becomes U+FFFD.
std::string cp932ToUtf8(std::string_view bytes);
// UTF-8 as code-page bytes; characters the code page lacks are left out.
std::string utf8ToCp932(std::string_view utf8);

}  // namespace kolven::platform
