#pragma once
#include <cstdio>
#include <cstdlib>

// A broken property: says which, then aborts, so that libFuzzer keeps the input.
namespace kolven::fuzz {

[[noreturn]] inline void fail(const char* what, int line) {
  std::fprintf(stderr, "property broken at line %d: %s\n", line, what);
  std::abort();
}

}  // namespace kolven::fuzz

#define FUZZ_REQUIRE(condition)                                 \
  do {                                                          \
    if (!(condition)) kolven::fuzz::fail(#condition, __LINE__); \
  } while (false)
