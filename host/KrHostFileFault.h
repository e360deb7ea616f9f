// A file that the plug-in could not read or write, as its error names it:
// "... (for writing, errno=28): /home/me/MonitorSimulation.txt".
#pragma once

#include <optional>
#include <string>

struct KrHostFileFault
{
    bool writing = false;
    int error = 0; // the C library's errno
    std::string path;
};

// The fault that an error name describes, if it names one.
std::optional<KrHostFileFault> KrFindFileFault(const std::string& errorName);

// What went wrong with which file and what to do: "cannot write x.txt: No space left on device:
// free some space on its disk".
std::string KrExplainFileFault(const KrHostFileFault& fault);
