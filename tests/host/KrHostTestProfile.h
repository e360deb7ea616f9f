// ICC profiles made by the tests. Making them needs Little CMS, like reading them does: tests
// that call this are skipped where KrHostReadsProfiles() is false.
#pragma once

#include <string>

// The gammas of the red, green and blue calibration curves of a written profile.
constexpr double kProfileGammas[3] = {1.8, 2.2, 1.0};

// An sRGB profile with 'vcgt' curves of kProfileGammas, or without the tag.
void WriteTestProfile(const std::string& path, bool withCurves);

// An sRGB profile whose 'vcgt' is the formula kind, min + (max - min) x on each channel: red and
// blue from 0 to 1, green from greenMin to greenMax. Little CMS reads such curves as they are,
// outside 0..1 too.
void WriteTestProfileWithGreenRange(const std::string& path, double greenMin, double greenMax);
