// What the simulated monitor holds, read from its state file "MonitorSimulation.txt" the way the
// simulator device reads it, so that KrHost can save and verify the tables it loaded.
#pragma once

#include "KrHostCurves.h"

#include <string>

// The tables loaded into the section that answers the display (its VeltPort): _RLUT, _GLUT and
// _BLUT, or the plain keys where the underscore ones are missing. Refused with KrHostInputError
// naming the file and the line or key: a file that cannot be read or parsed, no section for the
// display, no tables loaded, or tables that are not 256 finite numbers each.
KrHostTables KrReadSimulatorTables(const std::string& path, int display);

// Checks that the file has a section for the display; refused as above when it cannot be read or
// parsed or has none.
void KrCheckSimulatorDisplay(const std::string& path, int display);
