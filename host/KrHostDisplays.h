// The displays the X server drives, as KrHost lists and selects them, and their gamma ramps.
// A build without X (Windows) finds none and says so.
#pragma once

#include "KrHostCurves.h"

#include <string>
#include <vector>

struct KrHostDisplay
{
    int index = 0;                   // the primary output first, then the server's order
    std::string output;              // the X output's name, e.g. "HDMI-1"
    bool primary = false;
    std::vector<unsigned char> edid; // the EDID's first 128 bytes; empty when the output has none
    std::string maker;               // EDID manufacturer id, three letters; empty without an EDID
    std::string model;               // the EDID's monitor name; empty when absent
    std::string serial;              // the EDID's serial text, else its serial number; empty when absent
    int rampSize = 0;                // entries of the gamma ramp of the CRTC that drives it
};

// Whether this build talks to an X server at all.
bool KrHostReadsDisplays();

// The outputs that drive a monitor (those with a CRTC). Without an X server with RandR 1.3, or
// when it drives none, the list is empty and *problem says why in one line.
std::vector<KrHostDisplay> KrListDisplays(std::string* problem);

// The gamma ramp of the CRTC driving the display, read at the 256 levels (between ramp entries by
// straight lines) and scaled from 0..65535 to 0..1. False, with *problem, when it cannot be read.
bool KrReadDisplayRamp(const KrHostDisplay& display, KrHostTables* tables, std::string* problem);

// The EDIDs (first 128 bytes) of the monitors that answer DDC/CI, in libddcutil's order. False,
// with an empty list and one line in *problem naming the cause and its usual fix, when none answers
// or this cannot be known (no libddcutil, no /dev/i2c-* or no access to them, DDC/CI off in the
// monitor, or a build without DDC/CI).
bool KrListDdcEdids(std::vector<std::vector<unsigned char>>* edids, std::string* problem);

// What the display's gamma ramp holds once these tables are loaded into it, read at the 256 levels:
// the tables spread over its entries by straight lines and rounded to 16 bits.
KrHostTables KrAsRampHolds(const KrHostTables& tables, int rampSize);

// How many displays the plug-in counts: the monitors the X server reports (RandR 1.5); 0 without.
int KrCountPluginDisplays();
