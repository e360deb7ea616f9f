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

// KrHost to run in folder/subfolder (made when missing), with no X display and the emulated
// monitor's journal and state there as journal.txt and state.txt; environment comes on top.
inline KrProcessLaunch HostLaunch(const KrTempFolder& folder, const std::string& subfolder,
                                  const std::vector<std::string>& arguments,
                                  const std::vector<KrEnvironmentChange>& environment)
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
    return launch;
}

inline HostRun RunHostLaunch(const KrProcessLaunch& launch)
{
    const KrProcessResult result = KrRunProcess(launch);
    EXPECT_FALSE(result.timedOut) << "KrHost did not end";
    return {result.exitCode, SplitLines(result.output), SplitLines(result.errors)};
}

inline HostRun RunHost(const KrTempFolder& folder, const std::string& subfolder, const std::vector<std::string>& arguments,
                       const std::vector<KrEnvironmentChange>& environment = {})
{
    return RunHostLaunch(HostLaunch(folder, subfolder, arguments, environment));
}

// RunHost with no file allowed to grow past a size, as on a full disk: bash (KrRunsShellScripts)
// sets the file size limit and ignores SIGXFSZ, so that a write past the limit fails with EFBIG.
// Standard output and error reach the test through pipes, which the limit leaves alone.
inline HostRun RunHostWithFileLimit(const KrTempFolder& folder, const std::string& subfolder,
                                    const std::vector<std::string>& arguments, int kibibytes)
{
    KrProcessLaunch launch = HostLaunch(folder, subfolder, arguments, {});
    const std::string limited = "(trap '' XFSZ; ulimit -f " + std::to_string(kibibytes) + "; exec \"$0\" \"$@\")";
    launch.arguments.insert(launch.arguments.begin(),
                            {"-c", "set -o pipefail; { " + limited + " 2>&1 1>&3 3>&- | cat >&2; } 3>&1 | cat",
                             launch.program});
    launch.program = "bash";
    return RunHostLaunch(launch);
}

inline const KrPluginLibrary& ThePlugin()
{
    static const KrPluginLibrary plugin(KR_PLUGIN_LIBRARY);
    return plugin;
}
