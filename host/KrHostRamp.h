// A CRTC's gamma ramp seen at the host's 256 levels.
#pragma once

#include "KrHostCurves.h"

#include <vector>

// Level i is the ramp at position i * (size - 1) / 255, by straight lines between entries, scaled
// from 0..65535 to 0..1. The ramp must have at least two entries.
std::array<double, kHostLevels> KrRampLevels(const std::vector<unsigned short>& ramp);
