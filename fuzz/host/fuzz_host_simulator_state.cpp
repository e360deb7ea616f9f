// KrHost's reader of the simulator's state file on arbitrary bytes: three tables of finite
// numbers, or a KrHostInputError.
#include "KrHostSimulatorState.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The fuzz runner works in a folder of its own.
    static const std::string path = "fuzz-host-simulator-state.txt";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    for (int display = 0; display < 2; ++display)
    {
        try
        {
            const KrHostTables tables = KrReadSimulatorTables(path, display);
            for (const auto& channel : tables)
                for (double value : channel)
                    if (!std::isfinite(value))
                        std::abort();
        }
        catch (const KrHostInputError&)
        {
        }
    }
    std::remove(path.c_str());
    return 0;
}
