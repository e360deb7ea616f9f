// KrHost's command line on arbitrary argument vectors (the input split at zero bytes), checked as
// KrHost checks it before loading anything: options, or a KrHostUsageError. Files are named only
// within the fuzz run's folder (words with a separator are passed over), so that the checks,
// which read the files named and try those to be written, stay there.
#include "KrHostCommandLine.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> words(1);
    for (size_t i = 0; i < size; ++i)
    {
        const char byte = char(data[i]);
        if (byte == '/' || byte == '\\')
            return 0;
        if (byte == '\0')
            words.emplace_back();
        else
            words.back() += byte;
    }
    try
    {
        const KrHostOptions options = KrParseCommandLine(words);
        for (const KrHostStep& step : options.steps)
        {
            if (step.operation == nullptr || step.arguments.size() != step.operation->argumentCount)
                std::abort();
            KrNeedsOf(step);
        }
        if (!options.help && !options.version && options.steps.empty())
            std::abort();
        KrNeedsDevice(options);
        KrNeedsMonitor(options);
        KrReadsLoaded(options);
    }
    catch (const KrHostUsageError&)
    {
    }
    return 0;
}
