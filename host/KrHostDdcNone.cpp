// A build without libddcutil: no monitor can be asked over DDC/CI.
#include "KrHostDisplays.h"

bool KrListDdcEdids(std::vector<std::vector<unsigned char>>* edids, std::string* problem)
{
    edids->clear();
    *problem = "this KrHost was built without libddcutil";
    return false;
}
