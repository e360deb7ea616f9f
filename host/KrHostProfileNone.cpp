// A build without Little CMS: profiles are refused with a message that says why.
#include "KrHostCurves.h"

bool KrHostReadsProfiles()
{
    return false;
}

KrHostTables KrReadProfileCurves(const std::string& path)
{
    throw KrHostInputError("cannot read the ICC profile " + path + ": this KrHost was built without Little CMS");
}
