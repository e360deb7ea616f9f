#include "VeltGammaRamp.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int kRampTop = 65535;
}  // namespace

std::vector<unsigned short> VeltRampFromTable(const float* table, int size) {
  if (size < 2) return {};
  constexpr int kLastEntry = kVeltTableSize - 1;
  std::vector<unsigned short> ramp(size);
  for (int j = 0; j < size; ++j) {
    // Entry j sits at j * 255 / (size - 1) in table units; integers keep both ends exact.
    const long long scaled = static_cast<long long>(j) * kLastEntry;
    const int below = static_cast<int>(scaled / (size - 1));
    const long long rest = scaled % (size - 1);
    double value = table[below];
    if (rest != 0) {
      const double fraction = static_cast<double>(rest) / (size - 1);
      value += (static_cast<double>(table[below + 1]) - table[below]) * fraction;
    }
    // Written so that a NaN ends at 0 rather than in an undefined conversion.
    value = value > 0 ? std::min(value, 1.0) : 0.0;
    ramp[j] = static_cast<unsigned short>(std::lround(value * kRampTop));
  }
  return ramp;
}
