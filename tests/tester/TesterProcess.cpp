/*
 * Runs VeltTester as a child process for tests and builds the texts its runs are compared with.
 * RunTester unsets every emulator variable, sets the journal and state files in the test's folder,
 * adds the launch's own variables, and collects the exit code, the LF-ended output and the journal
 * as lines. The remaining helpers build other inputs and golden results from the built program,
 * its menu file and the fixed start-up lines.
 */
#include "TesterProcess.h"

#include "KrTestProcess.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Variables of the emulator that the test's own environment must not leak into a run.
constexpr const char* kEmulatorVariables[] = {
    "VELTDLL_STATE",      "VELTDLL_JOURNAL",          "VELTDLL_COMPATIBLE",   "VELTDLL_MONITOR_TYPE",
    "VELTDLL_LUT_STATUS", "VELTDLL_CALIBRATE_STATUS", "VELTDLL_WRITE_STATUS",
};

// A last line without a line break still counts, a text ending in a line break gives no empty last
// line, and an empty text gives no lines.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

}  // namespace

TesterRun RunTester(const KrTempFolder& folder, const TesterLaunch& launch)
{
    KrProcessLaunch process;
    process.program = launch.program.empty() ? VELT_TESTER_PROGRAM : launch.program;
    process.arguments = launch.arguments;
    process.folder = folder.Path();
    process.input = launch.input;
    // Clears the test runner's own values so they cannot change a run; the two entries after this
    // point the journal and state back into the folder.
    for (const char* variable : kEmulatorVariables)
        process.environment.push_back({variable, std::nullopt});
    process.environment.push_back({"VELTDLL_JOURNAL", folder.Path("journal.txt")});
    process.environment.push_back({"VELTDLL_STATE", folder.Path("state.txt")});
    // A copied program lies away from the built emulator, so library lookup must search
    // VELTDLL_LIBRARY_DIR first.
    if (!launch.program.empty())
        process.environment.push_back(KrLibraryFolderFirst(VELTDLL_LIBRARY_DIR));
    for (const auto& [name, value] : launch.environment)
        process.environment.push_back({name, value});

    const KrProcessResult result = KrRunProcess(process);
    EXPECT_FALSE(result.timedOut) << process.program << " did not end";
    TesterRun run;
    run.exitCode = result.exitCode;
    run.output = KrWithLfLineEnds(result.output);
    run.errors = KrWithLfLineEnds(result.errors);
    run.journal = Lines(KrTempFolder::Read(folder.Path("journal.txt")));
    return run;
}

std::string InstallTesterCopy(const KrTempFolder& folder, const std::map<std::string, std::string>& files)
{
    const fs::path app = fs::u8path(folder.Path("app"));
    fs::create_directory(app);
    const fs::path program = app / fs::path(VELT_TESTER_PROGRAM).filename();
    // copy_file throws if the copy already exists, so a folder takes one installed copy.
    fs::copy_file(VELT_TESTER_PROGRAM, program);
    for (const auto& [name, content] : files)
        KrTempFolder::Write(folder.Path("app/" + name), content);
    return program.generic_u8string();
}

std::string NativeFolderOf(const std::string& program)
{
    // Appending an empty element leaves a trailing separator; make_preferred turns '/' into '\\'
    // on Windows and changes nothing on POSIX.
    return (fs::u8path(program).parent_path() / "").make_preferred().u8string();
}

const char* const kCompatibleStartUp = "Checking System Compatibility!\nSystem is compatible.................\n";

std::string MenuText()
{
    // Read on the first call and reused by every later one.
    static const std::string menu = KrTempFolder::Read(VELT_TESTER_MENU_FILE);
    return menu;
}

std::string SessionOutput(const std::vector<std::string>& afterEachMenu)
{
    std::string output = kCompatibleStartUp;
    for (const std::string& text : afterEachMenu)
        output += MenuText() + text;
    return output;
}

std::vector<std::string> SessionJournal(const std::vector<std::string>& calls)
{
    std::vector<std::string> journal = {"CheckCompatibleSystem() -> 1"};
    journal.insert(journal.end(), calls.begin(), calls.end());
    return journal;
}

std::string JournalNumbers(const std::vector<float>& numbers)
{
    std::string text;
    char number[32];
    for (const float value : numbers) {
        // %.9g gives enough digits for a float to read back unchanged: 2.2f prints as 2.20000005,
        // 80.0f as 80.
        std::snprintf(number, sizeof number, "%.9g", static_cast<double>(value));
        text += (text.empty() ? "" : " ") + std::string(number);
    }
    return text;
}

std::vector<float> ParseNumbers(const std::string& text)
{
    std::vector<float> numbers;
    std::istringstream stream(text);
    for (std::string word; stream >> word;)
        numbers.push_back(std::strtof(word.c_str(), nullptr));
    return numbers;
}

std::string ProgramFolder()
{
    return fs::path(VELT_TESTER_PROGRAM).parent_path().string() + "/";
}
