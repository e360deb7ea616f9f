// What an EDID's base block says about the monitor, as KrHost shows it.
#pragma once

#include <string>
#include <vector>

struct KrEdidNames
{
    std::string maker;  // manufacturer id, three letters
    std::string model;  // the monitor name descriptor
    std::string serial; // the serial text descriptor, else the serial number when it is not 0
};

// Each name is empty when the EDID does not hold it; all are empty when the bytes are not an EDID
// (too short, or without the EDID header).
KrEdidNames KrReadEdidNames(const std::vector<unsigned char>& edid);
