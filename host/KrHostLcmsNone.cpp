// A build without Little CMS: ICC profiles and Argyll's .cal files are refused with a message
// that says why.
#include "KrHostCalFile.h"
#include "KrHostCurves.h"

namespace
{
const char* const kWithout = ": this KrHost was built without Little CMS";
}

bool KrHostReadsProfiles()
{
    return false;
}

KrHostTables KrReadProfileCurves(const std::string& path)
{
    throw KrHostInputError("cannot read the ICC profile " + path + kWithout);
}

KrHostTables KrReadCalFile(const std::string& path)
{
    throw KrHostInputError("cannot read the calibration file " + path + kWithout);
}

void KrWriteCalFile(const std::string& path, const KrHostTables&)
{
    throw KrHostInputError("cannot write the calibration file " + path + kWithout);
}
