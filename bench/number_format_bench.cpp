/*
 * Times the turning of floats into text and of text back into numbers. One fixed set of 4096
 * values feeds both the appendSpacedForm and the snprintf mix, so their items per second can be
 * compared directly; the parsing benchmark reads the bareForm texts of the same values. A separate
 * set of halfway cases goes through the same loop as the appendSpacedForm mix. Each set is built
 * before its timed loop.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/number_format.h"

namespace {

// What the line-data files hold: figure coordinates within about +-63, some on
// quarter steps, and a share of small and large magnitudes.
const std::vector<float>& sampleValues() {
  static const std::vector<float> values = [] {
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> coordinate(-63.25f, 63.25f);
    std::uniform_int_distribution<int> quarter(-253, 253);
    std::uniform_real_distribution<double> exponent(-6.0, 8.0);
    std::vector<float> v;
    for (int i = 0; i < 4096; ++i) {
      // Of the 4096 values 512 are quarter steps, 512 have magnitudes spread from 1e-6 to 1e8, and
      // 3072 are plain coordinates.
      switch (i % 8) {
        case 0:
          v.push_back(float(quarter(rng)) * 0.25f);
          break;
        case 1:
          v.push_back(float(std::pow(10.0, exponent(rng)) * (i % 3 == 0 ? -1 : 1)));
          break;
        default:
          v.push_back(coordinate(rng));
          break;
      }
    }
    return v;
  }();
  return values;
}

void formatAll(benchmark::State& state, const std::vector<float>& values) {
  char buf[kolven::kMaxNumberText];
  for (auto _ : state) {
    for (float v : values) {
      char* end = kolven::appendSpacedForm(buf, v);
      benchmark::DoNotOptimize(end);
      // Makes the compiler treat buf as read, so it cannot drop the writing of a text that the
      // next one overwrites.
      benchmark::ClobberMemory();
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(values.size()));
}

void appendSpacedFormMix(benchmark::State& state) { formatAll(state, sampleValues()); }
BENCHMARK(appendSpacedFormMix);

void snprintfG7Mix(benchmark::State& state) {
  const std::vector<float>& values = sampleValues();
  char buf[32];
  for (auto _ : state) {
    for (float v : values) {
      int n = std::snprintf(buf, sizeof buf, "%.7g", double(v));
      benchmark::DoNotOptimize(n);
      benchmark::ClobberMemory();
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(values.size()));
}
BENCHMARK(snprintfG7Mix);

// Halfway cases that need the exact decision (halves in the 7-digit range).
void appendSpacedFormExactTies(benchmark::State& state) {
  std::vector<float> values;
  // The largest, 1000000 + 1777 * 4095 + 0.5 = 8276815.5, is below 2^23, up to which a float holds
  // halves exactly. 1000000.5 lies midway between the 7-digit 1000000 and 1000001.
  for (int i = 0; i < 4096; ++i) values.push_back(float(1000000 + 1777 * i) + 0.5f);
  formatAll(state, values);
}
BENCHMARK(appendSpacedFormExactTies);

void parseLeadingNumberMix(benchmark::State& state) {
  std::vector<std::string> texts;
  for (float v : sampleValues()) texts.push_back(kolven::bareForm(v));
  for (auto _ : state) {
    for (const std::string& t : texts) benchmark::DoNotOptimize(kolven::parseLeadingNumber(t));
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(texts.size()));
}
BENCHMARK(parseLeadingNumberMix);

}  // namespace

BENCHMARK_MAIN();
