/*
 * Resamples a gamma ramp of any length to the host's levels, drawing straight lines between
 * entries and scaling 0..65535 to 0..1.
 */
#include "KrHostRamp.h"

namespace
{
constexpr double kRampTop = 65535;
}

std::array<double, kHostLevels> KrRampLevels(const std::vector<unsigned short>& ramp)
{
    constexpr int kLastLevel = kHostLevels - 1;
    const long long last = static_cast<long long>(ramp.size()) - 1;
    std::array<double, kHostLevels> levels{};
    for (int i = 0; i < kHostLevels; ++i)
    {
        // Integers keep both ends exact.
        const long long scaled = i * last;
        const std::size_t below = std::size_t(scaled / kLastLevel);
        const long long rest = scaled % kLastLevel;
        double value = ramp[below];
        // At the last level rest is 0 and below is the ramp's last entry, so below + 1 is never
        // read past the end.
        if (rest != 0)
            value += (double(ramp[below + 1]) - ramp[below]) * double(rest) / kLastLevel;
        levels[i] = value / kRampTop;
    }
    return levels;
}
