// KrHost's reader of the simulator's state file on arbitrary bytes: three tables of finite
// numbers, or a KrHostInputError.
#include "KrFuzzHostFile.h"
#include "KrHostSimulatorState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const KrFuzzHostFile file("fuzz-host-simulator-state.txt", data, size);
    if (!file.Written())
        return 0;
    for (int display = 0; display < 2; ++display)
    {
        try
        {
            KrFuzzCheckTables(KrReadSimulatorTables(file.Path(), display), false);
        }
        catch (const KrHostInputError&)
        {
        }
    }
    return 0;
}
