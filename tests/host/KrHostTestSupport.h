// What the host-level tests share: the plug-in loaded once for the whole program, as a host
// would keep it, and KrHost run as a process in a folder of the test's own.
#pragma once

#include "KrTempFolder.h"
#include "KrPluginLibrary.h"
#include "KrTestProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

using Lines = std::vector<std::string>;

// The lines of a text, whichever line ends it uses.
inline Lines SplitLines(const std::string& text)
{
    Lines lines;
    std::istringstream stream(KrWithLfLineEnds(text));
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// The blank-separated words of a text, for argument lists written as one line.
inline std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream stream(text);
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

struct HostRun
{
    int exitCode = -1;
    Lines out;
    Lines err;
};

// Runs KrHost in folder/subfolder (made when missing), with no X display and the emulated
// monitor's journal and state there as journal.txt and state.txt; environment comes on top.
inline HostRun RunHost(const KrTempFolder& folder, const std::string& subfolder, const std::vector<std::string>& arguments,
                       const std::vector<KrEnvironmentChange>& environment = {})
{
    std::filesystem::create_directories(std::filesystem::u8path(folder.Path(subfolder)));
    KrProcessLaunch launch;
    launch.program = KR_HOST_PROGRAM;
    launch.arguments = arguments;
    launch.folder = folder.Path(subfolder);
    for (const char* variable : {"DISPLAY", "VELTDLL_COMPATIBLE", "VELTDLL_MONITOR_TYPE", "VELTDLL_LUT_STATUS",
                                 "VELTDLL_CALIBRATE_STATUS", "VELTDLL_WRITE_STATUS"})
        launch.environment.push_back({variable, std::nullopt});
    launch.environment.push_back({"VELTDLL_JOURNAL", "journal.txt"});
    launch.environment.push_back({"VELTDLL_STATE", "state.txt"});
    launch.environment.insert(launch.environment.end(), environment.begin(), environment.end());
    const KrProcessResult result = KrRunProcess(launch);
    EXPECT_FALSE(result.timedOut) << "KrHost did not end";
    return {result.exitCode, SplitLines(result.output), SplitLines(result.errors)};
}

inline const KrPluginLibrary& ThePlugin()
{
    static const KrPluginLibrary plugin(KR_PLUGIN_LIBRARY);
    return plugin;
}
