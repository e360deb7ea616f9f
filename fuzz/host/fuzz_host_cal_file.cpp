// KrHost's reader of Argyll .cal files (Little CMS's CGATS parser) on arbitrary bytes: three
// tables of values in 0..1, or a KrHostInputError. What is read is written again and reads back
// within 1e-9.
#include "KrHostCalFile.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The fuzz runner works in a folder of its own.
    static const std::string path = "fuzz-host-cal-file.cal";
    static const std::string written = "fuzz-host-cal-file-written.cal";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    try
    {
        const KrHostTables tables = KrReadCalFile(path);
        for (const auto& channel : tables)
            for (double value : channel)
                if (!(value >= 0.0 && value <= 1.0))
                    std::abort();
        KrWriteCalFile(written, tables);
        const KrHostTables back = KrReadCalFile(written);
        for (int channel = 0; channel < 3; ++channel)
            for (int i = 0; i < kHostLevels; ++i)
                if (!(std::fabs(back[channel][i] - tables[channel][i]) <= 1e-9))
                    std::abort();
    }
    catch (const KrHostInputError&)
    {
    }
    std::remove(path.c_str());
    std::remove(written.c_str());
    return 0;
}
