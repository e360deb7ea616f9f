// Programs started by tests as a user starts them, the same way on every platform: no shell in
// between, standard input from text, standard output and error captured, a time limit.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A change to the inherited environment: a value sets the variable, none removes it.
using KrEnvironmentChange = std::pair<std::string, std::optional<std::string>>;

struct KrProcessLaunch
{
    std::string program; // UTF-8 path; a bare name is looked up the platform's way
    std::vector<std::string> arguments;
    std::vector<KrEnvironmentChange> environment; // applied in order on top of the test's own
    std::string folder;                            // the working folder; empty: the test's own
    std::string input;                             // standard input, then end of file
    int timeLimitSeconds = 60;                     // a run that hangs fails instead of the suite
};

struct KrProcessResult
{
    // The program's exit code; -1 when it did not end by itself (a signal, or the time limit),
    // 127 when it could not be started (errors says why).
    int exitCode = -1;
    bool timedOut = false;
    std::string output; // bytes as written, line ends included
    std::string errors;
};

// Runs the program to its end, or until the time limit, when it is killed.
KrProcessResult KrRunProcess(const KrProcessLaunch& launch);

// The environment change that puts folder first among the places where a started program's
// shared libraries are searched (LD_LIBRARY_PATH on Linux; PATH on Windows, after the
// program's own folder), keeping the test's own setting behind it.
KrEnvironmentChange KrLibraryFolderFirst(const std::string& folder);

// Whether programs here can be shell scripts started by their "#!" line.
bool KrRunsShellScripts();

// Text with CR LF line ends (a Windows console's) turned into LF, for comparing lines.
inline std::string KrWithLfLineEnds(const std::string& text)
{
    std::string lf;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] != '\r' || i + 1 == text.size() || text[i + 1] != '\n')
            lf += text[i];
    return lf;
}
