// The monitors answering DDC/CI, through the DDC/CI VeltDLL's libddcutil bus.
#include "KrHostDisplays.h"

#include "VeltDdcLibddcutil.h"

bool KrListDdcEdids(std::vector<std::vector<unsigned char>>* edids, std::string* problem)
{
    const std::vector<VeltDdcDisplay> displays = VeltMakeLibddcutilBus()->Scan(problem);
    edids->clear();
    for (const VeltDdcDisplay& display : displays)
        edids->push_back(display.edid);
    return !displays.empty();
}
