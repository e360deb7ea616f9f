// What KrHost's fuzz targets share: its readers read by path, so the fuzzed bytes become a file
// (the fuzz runner works in a folder of its own), and what they answer must hold.
#pragma once

#include "KrHostCurves.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// The bytes as a file of the given name for as long as this lives.
class KrFuzzHostFile
{
public:
    KrFuzzHostFile(const char* name, const uint8_t* data, size_t size) : path(name)
    {
        std::FILE* file = std::fopen(name, "wb");
        written = file != nullptr && std::fwrite(data, 1, size, file) == size;
        if (file != nullptr)
            std::fclose(file);
    }
    ~KrFuzzHostFile() { std::remove(path.c_str()); }
    KrFuzzHostFile(const KrFuzzHostFile&) = delete;
    KrFuzzHostFile& operator=(const KrFuzzHostFile&) = delete;

    bool Written() const { return written; }
    const std::string& Path() const { return path; }

private:
    std::string path;
    bool written = false;
};

// Aborts unless every value of the tables is finite and, where asked, within 0..1.
inline void KrFuzzCheckTables(const KrHostTables& tables, bool withinUnit)
{
    for (const auto& channel : tables)
        for (double value : channel)
            if (!std::isfinite(value) || (withinUnit && !(value >= 0.0 && value <= 1.0)))
                std::abort();
}
