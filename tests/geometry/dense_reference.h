#pragma once
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

// A segment's visibility by a reference ray test, sampled densely along it,
// against the pieces a trimming keeps of it.
namespace kolven::testing {

// Samples at every 1/512 of a segment, from a (0) to b (1); those within
// 1/256 of a change of the reference are not compared.
constexpr int kDenseSamples = 512;
constexpr int kNearChange = kDenseSamples / 256;

// Pieces as fractions of the way from a to b, each from <= to.
using Fractions = std::vector<std::pair<double, double>>;

struct DenseReference {
  std::vector<bool> sees;  // by sample

  // sees(l): whether the reference sees the point at fraction l.
  template <class Sees>
  explicit DenseReference(Sees&& seesAt) : sees(kDenseSamples + 1) {
    for (int k = 0; k <= kDenseSamples; ++k) sees[size_t(k)] = seesAt(double(k) / kDenseSamples);
  }
  // Both ends seen and more than a few samples between hidden, or the reverse.
  bool hiddenInTheMiddle() const {
    return sees.front() && sees.back() && std::count(sees.begin(), sees.end(), false) > 4;
  }
  bool seenInTheMiddle() const {
    return !sees.front() && !sees.back() && std::count(sees.begin(), sees.end(), true) > 4;
  }
  // The samples away from the reference's changes where being in a piece
  // disagrees with it: how many, and the first of them (-1 when none).
  std::pair<int, int> disagreements(const Fractions& pieces) const {
    int count = 0, first = -1;
    for (int k = 0; k <= kDenseSamples; ++k) {
      bool changeNear = false;
      for (int d = std::max(0, k - kNearChange); d < std::min(kDenseSamples, k + kNearChange); ++d)
        changeNear |= sees[size_t(d)] != sees[size_t(d + 1)];
      if (changeNear) continue;
      const double l = double(k) / kDenseSamples;
      bool covered = false;
      for (const auto& [from, to] : pieces) covered |= l >= from - 1e-9 && l <= to + 1e-9;
      if (covered == sees[size_t(k)]) continue;
      if (first < 0) first = k;
      ++count;
    }
    return {count, first};
  }
  // The reference at every eighth sample (+ seen, . hidden) and the pieces.
  std::string describe(const Fractions& pieces) const {
    std::string text;
    for (int k = 0; k <= kDenseSamples; k += 8) text += sees[size_t(k)] ? '+' : '.';
    for (const auto& [from, to] : pieces) text += " [" + std::to_string(from) + " " + std::to_string(to) + "]";
    return text;
  }
};

}  // namespace kolven::testing
