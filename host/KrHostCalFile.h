// Argyll's calibration files (.cal): CGATS text read and written with Little CMS's IT8 parser.
// A build without Little CMS refuses them, as it refuses ICC profiles (KrHostReadsProfiles).
#pragma once

#include "KrHostCurves.h"

#include <string>

// The curves of a display .cal file at the 256 levels. Refused with KrHostInputError, naming the
// file and the line or field: anything the CGATS parser rejects ("cannot read the calibration
// file x.cal: line 12: ..."), a missing RGB_I, RGB_R, RGB_G or RGB_B field, fewer than 2 entries,
// inputs that do not rise strictly from 0 to 1, and outputs outside 0..1 or not finite
// ("x.cal: RGB_G of entry 17 is 1.5, outside 0 to 1", entries counted from 1). Also refused
// before Little CMS (2.14) parses them, as it would misread them or worse: a number that goes on
// with a letter after its first digits (1e-05; 1.0e-05 is read), NUMBER_OF_FIELDS given twice,
// and .INCLUDE of other files. Files of other than 256 entries are read between entries by
// straight lines.
KrHostTables KrReadCalFile(const std::string& path);

// Writes the tables as a display .cal file of 256 entries that Argyll's tools read (sheet CAL,
// ORIGINATOR "KrHost", DEVICE_CLASS "DISPLAY", COLOR_REP "RGB", fields RGB_I RGB_R RGB_G RGB_B),
// with ten significant digits: read back, every value is within 1e-9. A file that cannot be
// written, or tables with a value outside 0..1, raise KrHostInputError naming it; the file is
// written beside the target and renamed over it, so nothing half-written is left in its place.
void KrWriteCalFile(const std::string& path, const KrHostTables& tables);
