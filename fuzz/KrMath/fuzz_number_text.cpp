// The number scanner of the vector, matrix and curve texts against the C scanner it stands in
// for: over arbitrary text, KrScanFloat takes exactly what sscanf's "%f%n" takes, and reads the
// same float.
#include "KrMath/KrNumberText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size); // zero-terminated by c_str
    float expected = 0.0f;
    int consumed = 0;
    const bool scanned = std::sscanf(text.c_str(), "%f%n", &expected, &consumed) == 1;

    double value = 0.0;
    const int32_t taken = KrScanFloat(text.c_str(), value);
    if (taken != (scanned ? consumed : 0))
        std::abort();
    if (scanned)
    {
        const double widened = expected;
        const bool same = std::isnan(widened) ? std::isnan(value) : std::memcmp(&widened, &value, sizeof value) == 0;
        if (!same)
            std::abort();
    }
    return 0;
}
