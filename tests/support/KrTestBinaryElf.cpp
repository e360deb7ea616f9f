#include "KrTestBinary.h"
#include "KrTestProcess.h"

#include <sstream>
#include <stdexcept>

namespace
{
// The dynamic symbols nm lists with option, without their version suffix.
std::set<std::string> DynamicSymbols(const std::string& file, const char* option)
{
    const KrProcessResult listing = KrRunProcess({"nm", {"-D", option, file}, {}, "", "", 60});
    if (listing.exitCode != 0)
        throw std::runtime_error("nm failed on " + file + ": " + listing.errors);
    std::istringstream lines(listing.output);
    std::set<std::string> names;
    for (std::string line; std::getline(lines, line);)
    {
        const std::string name = line.substr(line.find_last_of(' ') + 1);
        names.insert(name.substr(0, name.find('@')));
    }
    return names;
}
}

std::set<std::string> KrExportedSymbols(const std::string& binary)
{
    return DynamicSymbols(binary, "--defined-only");
}

// ELF does not tie an undefined symbol to a library: the ones the library defines are its.
std::set<std::string> KrSymbolsImportedFrom(const std::string& binary, const std::string& libraryPath)
{
    const std::set<std::string> offered = KrExportedSymbols(libraryPath);
    std::set<std::string> imported;
    for (const std::string& name : DynamicSymbols(binary, "--undefined-only"))
        if (offered.count(name))
            imported.insert(name);
    return imported;
}
