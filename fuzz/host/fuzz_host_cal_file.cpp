// KrHost's reader of Argyll .cal files (Little CMS's CGATS parser) on arbitrary bytes: three
// tables of values in 0..1, or a KrHostInputError. What is read is written again and reads back
// within 1e-9.
#include "KrFuzzHostFile.h"
#include "KrHostCalFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const KrFuzzHostFile file("fuzz-host-cal-file.cal", data, size);
    if (!file.Written())
        return 0;
    static const std::string written = "fuzz-host-cal-file-written.cal";
    try
    {
        const KrHostTables tables = KrReadCalFile(file.Path());
        KrFuzzCheckTables(tables, true);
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
    std::remove(written.c_str());
    return 0;
}
