// Runs VeltTester as a user meets it: a child process fed from a string, its output captured, the
// emulated monitor's journal and state kept in the test's own temporary folder.
#pragma once

#include "KrTempFolder.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

using Environment = std::vector<std::pair<std::string, std::string>>;

struct TesterLaunch {
    std::string input;
    Environment environment;  // on top of VELTDLL_JOURNAL and VELTDLL_STATE
    std::string program;      // empty: the built VeltTester next to its table files
    std::vector<std::string> arguments;
};

struct TesterRun {
    int exitCode = -1;   // -1 when the run did not end by itself
    std::string output;  // console text with LF line ends
    std::string errors;
    std::vector<std::string> journal;
};

// The emulator's journal and state file live in the folder as "journal.txt" and "state.txt".
TesterRun RunTester(const KrTempFolder& folder, const TesterLaunch& launch);

// Copies VeltTester into a subfolder of `folder` with the given table files beside it (name ->
// content) and answers the copy's path; runs of it find the built emulator first among the
// library folders.
std::string InstallTesterCopy(const KrTempFolder& folder, const std::map<std::string, std::string>& files);

// The folder of a program as the program names itself: native separators, one at the end.
std::string NativeFolderOf(const std::string& program);

// The exact console text of a session that passed the start-up check: the start-up lines, then
// for each element the menu followed by that text.
std::string SessionOutput(const std::vector<std::string>& afterEachMenu);

std::string MenuText();  // the golden menu
extern const char* const kCompatibleStartUp;

// The journal of a session: the start-up check, then `calls`.
std::vector<std::string> SessionJournal(const std::vector<std::string>& calls);

// Numbers as "%.9g" text separated by single blanks, as the journal shows tables.
std::string JournalNumbers(const std::vector<float>& numbers);

// The whitespace-separated numbers of a text, parsed as floats.
std::vector<float> ParseNumbers(const std::string& text);

// The program's folder, ending with '/', where the built table files lie.
std::string ProgramFolder();
