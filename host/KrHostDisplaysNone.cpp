// A build without X: there are no displays to list and no gamma ramps to read.
#include "KrHostDisplays.h"

namespace
{
const char kWithoutX[] = "this KrHost was built without X and XRandR";
}

bool KrHostReadsDisplays()
{
    return false;
}

std::vector<KrHostDisplay> KrListDisplays(std::string* problem)
{
    *problem = kWithoutX;
    return {};
}

bool KrReadDisplayRamp(const KrHostDisplay&, KrHostTables*, std::string* problem)
{
    *problem = kWithoutX;
    return false;
}

KrHostTables KrAsRampHolds(const KrHostTables& tables, int)
{
    return tables;
}

int KrCountPluginDisplays()
{
    return 0;
}
