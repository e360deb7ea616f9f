// KrHost's reader of the calibration curves of ICC profiles (Little CMS) on arbitrary bytes:
// three tables of values in 0..1, or a KrHostInputError.
#include "KrFuzzHostFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const KrFuzzHostFile file("fuzz-host-profile.icc", data, size);
    if (!file.Written())
        return 0;
    try
    {
        KrFuzzCheckTables(KrReadProfileCurves(file.Path()), true);
    }
    catch (const KrHostInputError&)
    {
    }
    return 0;
}
