// VeltTester's table files and the entries that read them (38 to 40), run as a process against
// the emulated monitor.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "KrTestProcess.h"
#include "TesterProcess.h"

namespace {

// The prompt entries 39 and 40 print before reading a choice; output is compared whole, so the
// text must match the program's, double blank and spelling included.
const std::string kGammaPrompt =
    "Enter the gamma values for Setting the RGBLUT. Give the  values are 0 for 1.6,1 for 1.8,2 for 2.0,"
    "3 for 2.2,4 for 2.4,5 for 2.6,6 for 2.8\n";
// Asked by entry 38 after a calibration answering 1: answer 1 leads to
// WriteCorrectInfoToDisplay_LookUpTable, answer 2 to NotWriteAndBackPrevMode.
const std::string kSaveQuestion =
    "Calibration Succeded,do you want to save these results permanently in the monitor H/W? Press 1 for "
    "Saving and 2 for Not Saving and then press enter \n";
// Printed when Set_RGB_LUT answers 1; any test where it answers otherwise expects "RGBLut Setting
// is Failed" instead.
const std::string kUploaded = "RGBLut Setting is Successfull";

// Indexed by the choice typed after entry 39 or 40, so choice 3 names "g2.2.txt"; only 0 to 6 are
// accepted.
const char* const kGammaFileNames[] = {"g1.6.txt", "g1.8.txt", "g2.0.txt", "g2.2.txt",
                                       "g2.4.txt", "g2.6.txt", "g2.8.txt"};

// The journal line of one Set_RGB_LUT call that sends the same curve as all three tables, then the
// mode and the answer; entry 39 sends mode 4, entry 40 mode 3.
std::string LutCall(const std::vector<float>& curve, int mode, int answer)
{
    const std::string table = "[" + JournalNumbers(curve) + "]";
    return "Set_RGB_LUT(" + table + ", " + table + ", " + table + ", " + std::to_string(mode) + ") -> " +
           std::to_string(answer);
}

// The journal line of entry 38's call: a brace group of the fixed target numbers, three fields
// each holding the table and its length 1024, and a final 1, passed with 3.
std::string TableCalibrateCall(const std::vector<float>& table, int answer)
{
    const std::vector<float> target = {80.0f, 0.3127f, 0.3298f, 0.0f, 0.0f, 0.64f,
                                       0.33f, 0.21f,   0.71f,   0.15f, 0.06f};
    const std::string field = "[" + JournalNumbers(table) + "], 1024";
    return "DisplayCalibrate_LookUpTable({" + JournalNumbers(target) + ", " + field + ", " + field + ", " + field +
           ", 1}, 3) -> " + std::to_string(answer);
}

// `count` distinct numbers between 0 and 1, `perLine` to a line separated by blanks.
std::string NumberText(int count, int perLine)
{
    // With the divisor 299 the numbers run from 0 up to 1 at i = 299, so up to 300 of them stay
    // within 0 and 1.
    std::string text;
    char number[32];
    for (int i = 0; i < count; ++i) {
        // Seven significant digits, e.g. i = 1 prints 0.003344482.
        std::snprintf(number, sizeof number, "%.7g", i / 299.0);
        text += number;
        // A newline follows every perLine-th number and a blank follows each other one, so
        // NumberText(17, 16) ends in a blank, not a newline.
        text += (i + 1) % perLine == 0 ? "\n" : " ";
    }
    return text;
}

// Builds an expected upload: the text's first count numbers, e.g. 300 cut to 256; resize pads with
// zeros when the text holds fewer.
std::vector<float> FirstNumbers(const std::string& text, std::size_t count)
{
    std::vector<float> numbers = ParseNumbers(text);
    numbers.resize(count);
    return numbers;
}

TEST(VeltTesterTableFiles, AreBuiltNextToTheProgramOneNumberPerLine)
{
    struct Curve {
        const char* name;
        std::size_t count;
        double gamma;
    };
    const Curve kCurves[] = {{"gamma_table.txt", 1024, 2.2}, {"g1.6.txt", 256, 1.6}, {"g1.8.txt", 256, 1.8},
                             {"g2.0.txt", 256, 2.0},         {"g2.2.txt", 256, 2.2}, {"g2.4.txt", 256, 2.4},
                             {"g2.6.txt", 256, 2.6},         {"g2.8.txt", 256, 2.8}};
    for (const Curve& curve : kCurves) {
        SCOPED_TRACE(curve.name);
        std::istringstream text(KrWithLfLineEnds(KrTempFolder::Read(ProgramFolder() + curve.name)));
        std::size_t i = 0;
        for (std::string line; std::getline(text, line); ++i) {
            const double expected = std::pow(static_cast<double>(i) / static_cast<double>(curve.count - 1), curve.gamma);
            char* end = nullptr;
            EXPECT_NEAR(std::strtod(line.c_str(), &end), expected, 1e-8) << "line " << i + 1;
            // strtod leaves end at the first character it could not use, so anything after the
            // number on the line, even a blank, fails here.
            EXPECT_EQ(*end, '\0') << "one number per line";
        }
        // The line count must equal the curve's length, which rules out both missing and extra
        // lines.
        EXPECT_EQ(i, curve.count);
    }
}

TEST(VeltTesterGammaUpload, SendsTheChosenFileToAllThreeChannelsOfItsMode)
{
    const std::vector<float> curve = ParseNumbers(KrTempFolder::Read(ProgramFolder() + "g2.2.txt"));
    // Stops the test before comparing journals built from a curve of the wrong length.
    ASSERT_EQ(curve.size(), 256u);
    const struct {
        int entry;
        int mode;
    } kEntries[] = {{39, 4}, {40, 3}};
    for (const auto& upload : kEntries) {
        SCOPED_TRACE(upload.entry);
        KrTempFolder folder;
        // The run gets the entry, choice 3 ("g2.2.txt") and a final 0 at the menu; the empty last
        // part of SessionOutput is what follows that last menu. The empty program runs the built
        // tester with the files shipped beside it.
        const TesterRun run = RunTester(folder, {std::to_string(upload.entry) + "\n3\n0\n", {}, "", {}});
        EXPECT_EQ(run.exitCode, 0) << run.errors;
        EXPECT_EQ(run.output, SessionOutput({kGammaPrompt + kUploaded, ""}));
        EXPECT_EQ(run.journal, SessionJournal({LutCall(curve, upload.mode, 1)}));
    }
}

TEST(VeltTesterGammaUpload, ReportsAFailedUpload)
{
    const std::vector<float> curve = ParseNumbers(KrTempFolder::Read(ProgramFolder() + "g1.6.txt"));
    KrTempFolder folder;
    // VELTDLL_LUT_STATUS makes the emulated Set_RGB_LUT answer 7, so the journal shows "-> 7" and
    // the program reports failure; choice 0 is "g1.6.txt".
    const TesterRun run = RunTester(folder, {"39\n0\n0\n", {{"VELTDLL_LUT_STATUS", "7"}}, "", {}});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.output, SessionOutput({kGammaPrompt + "RGBLut Setting is Failed", ""}));
    EXPECT_EQ(run.journal, SessionJournal({LutCall(curve, 4, 7)}));
}

TEST(VeltTesterGammaUpload, EachChoiceReadsItsOwnFile)
{
    // File k holds the constant curve (k + 1) / 10, so each upload shows which file it came from.
    std::map<std::string, std::string> files;
    std::string input;
    std::vector<std::string> afterEachMenu;
    std::vector<std::string> calls;
    for (int choice = 0; choice < 7; ++choice) {
        // The values run from "0.1" for choice 0 to "0.7" for choice 6.
        const std::string value = "0." + std::to_string(choice + 1);
        std::string text;
        for (int i = 0; i < 256; ++i)
            text += value + "\n";
        files[kGammaFileNames[choice]] = text;
        input += "40\n" + std::to_string(choice) + "\n";
        afterEachMenu.push_back(kGammaPrompt + kUploaded);
        // The expected curve comes from strtof on the same text, so it holds the same float as
        // each line of the file.
        calls.push_back(LutCall(std::vector<float>(256, std::strtof(value.c_str(), nullptr)), 3, 1));
    }
    afterEachMenu.push_back("");
    KrTempFolder folder;
    const std::string program = InstallTesterCopy(folder, files);
    // Runs the copy installed with these seven files instead of the built program and its shipped
    // files.
    const TesterRun run = RunTester(folder, {input + "0\n", {}, program, {}});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.output, SessionOutput(afterEachMenu));
    EXPECT_EQ(run.journal, SessionJournal(calls));
}

TEST(VeltTesterGammaUpload, ChoiceOutsideTheTableReadsNoFile)
{
    KrTempFolder folder;
    // Choice 7 after entry 39 and -1 after entry 40 each print the message and return to the menu,
    // and the last 0 ends the session; no call reaches the monitor.
    const TesterRun run = RunTester(folder, {"39\n7\n40\n-1\n0\n", {}, "", {}});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.output, SessionOutput({kGammaPrompt + "There is no gamma table for 7: choose 0 to 6\n",
                                         kGammaPrompt + "There is no gamma table for -1: choose 0 to 6\n", ""}));
    EXPECT_EQ(run.journal, SessionJournal({}));
}

// Gamma files of every layout and fault, uploaded with entry 39 and choice 3 ("g2.2.txt").
struct GammaFileCase {
    const char* name;
    std::map<std::string, std::string> files;  // beside the program
    std::string problem;                       // after "Cannot read 256 numbers from <folder>"; "" for none
    // The curve expected in Set_RGB_LUT; empty when no call is expected.
    std::vector<float> uploaded;
};

// Sixteen numbers to a line give the same curve as one, so blanks and newlines both separate
// numbers; of 300 numbers only the first 256 are sent. A bad number is reported by its position,
// counted from 1, even when 256 good ones follow it: "0.5x" as number 18, 1e60, beyond a float's
// range, as number 1, and "nan" as number 6.
const GammaFileCase kGammaFiles[] = {
    {"OneNumberPerLine", {{"g2.2.txt", NumberText(256, 1)}}, "", FirstNumbers(NumberText(256, 1), 256)},
    {"SixteenNumbersPerLine", {{"g2.2.txt", NumberText(256, 16)}}, "", FirstNumbers(NumberText(256, 1), 256)},
    {"MoreNumbersThanNeeded", {{"g2.2.txt", NumberText(300, 1)}}, "", FirstNumbers(NumberText(300, 1), 256)},
    {"MissingFile", {}, "g2.2.txt: the file cannot be opened", {}},
    {"ShortFile", {{"g2.2.txt", NumberText(17, 1)}}, "g2.2.txt: only 17 found", {}},
    {"MalformedNumber", {{"g2.2.txt", NumberText(17, 1) + "0.5x\n" + NumberText(256, 1)}},
     "g2.2.txt: number 18 is malformed", {}},
    {"NumberTooLargeForAFloat", {{"g2.2.txt", "1e60\n" + NumberText(256, 1)}}, "g2.2.txt: number 1 is malformed",
     {}},
    {"NotANumber", {{"g2.2.txt", NumberText(5, 1) + "nan\n" + NumberText(256, 1)}}, "g2.2.txt: number 6 is malformed",
     {}},
};

// Lets gtest print a case by its name when a test fails.
void PrintTo(const GammaFileCase& file, std::ostream* os)
{
    *os << file.name;
}

class VeltTesterGammaFile : public ::testing::TestWithParam<GammaFileCase> {};

TEST_P(VeltTesterGammaFile, UploadsOnlyACompleteCurve)
{
    const GammaFileCase& file = GetParam();
    KrTempFolder folder;
    const std::string program = InstallTesterCopy(folder, file.files);
    const TesterRun run = RunTester(folder, {"39\n3\n0\n", {}, program, {}});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    // The problem follows the program's folder as NativeFolderOf gives it, which ends in a
    // separator, e.g. "<folder>g2.2.txt: only 17 found".
    const std::string result = file.problem.empty()
                                   ? kUploaded
                                   : "Cannot read 256 numbers from " + NativeFolderOf(program) + file.problem + "\n";
    EXPECT_EQ(run.output, SessionOutput({kGammaPrompt + result, ""}));
    EXPECT_EQ(run.journal,
              SessionJournal(file.uploaded.empty() ? std::vector<std::string>{}
                                                   : std::vector<std::string>{LutCall(file.uploaded, 4, 1)}));
}

// Each case's name becomes its test's name, so the names must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(Layouts, VeltTesterGammaFile, ::testing::ValuesIn(kGammaFiles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VeltTesterGammaUpload, FileThatCannotBeReadIsReported)
{
    KrTempFolder folder;
    const std::string program = InstallTesterCopy(folder, {});
    const std::string folderInPlace = NativeFolderOf(program) + "g2.2.txt";
    // A folder with the file's name: where fopen accepts it, reading it still fails, which gives a
    // file that opens but cannot be read.
    std::filesystem::create_directory(std::filesystem::u8path(folderInPlace));  // opens, but yields no text
    std::FILE* opened = std::fopen(folderInPlace.c_str(), "rb");
    // Where fopen refuses the folder, the program would report "cannot be opened" instead, which
    // other cases already cover.
    if (opened == nullptr)
        GTEST_SKIP() << "a folder cannot be opened as a file here, and no other file opens but cannot be read";
    std::fclose(opened);
    const TesterRun run = RunTester(folder, {"39\n3\n0\n", {}, program, {}});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.output, SessionOutput({kGammaPrompt + "Cannot read 256 numbers from " + folderInPlace +
                                             ": the file cannot be read\n",
                                         ""}));
    EXPECT_EQ(run.journal, SessionJournal({}));
}

// Entry 38 calibrates with three copies of "gamma_table.txt" and ends like entry 37.
struct TableCalibrationCase {
    const char* name;
    std::string input;
    Environment environment;
    std::string afterCalibration;  // the output between the first menu and the next
    int status;                    // the calibration's answer
    std::vector<std::string> calls;  // the journal after the calibration call
    // When true no menu follows the entry, so no empty last part is added to the expected output.
    bool ends;                       // the program ends after the entry
};

// VELTDLL_CALIBRATE_STATUS makes the calibration answer 4, after which the program still calls
// NotWriteAndBackPrevMode and quits; VELTDLL_WRITE_STATUS makes saving answer 0, which also quits.
// In both, the remaining input is left unread.
const TableCalibrationCase kTableCalibrations[] = {
    {"Saved", "38\n1\n0\n", {}, kSaveQuestion + "Data Saved Successfully.....\n", 1,
     {"WriteCorrectInfoToDisplay_LookUpTable(result) -> 1"}, false},
    {"NotSaved", "38\n2\n0\n", {}, kSaveQuestion, 1, {"NotWriteAndBackPrevMode() -> 1"}, false},
    {"CalibrationFailureEndsTheProgram", "38\n1\n0\n", {{"VELTDLL_CALIBRATE_STATUS", "4"}},
     "Unable to Calibrate\nError returned = 4 \nPress any key to quit", 4, {"NotWriteAndBackPrevMode() -> 1"}, true},
    {"SaveFailureEndsTheProgram", "38\n1\n0\n", {{"VELTDLL_WRITE_STATUS", "0"}},
     kSaveQuestion + "Unable to save Data\nError returned = 0 \nPress any key to quit", 1,
     {"WriteCorrectInfoToDisplay_LookUpTable(result) -> 0"}, true},
};

void PrintTo(const TableCalibrationCase& calibration, std::ostream* os)
{
    *os << calibration.name;
}

class VeltTesterTableCalibration : public ::testing::TestWithParam<TableCalibrationCase> {};

TEST_P(VeltTesterTableCalibration, SendsThreeCopiesOfTheCalibrationTable)
{
    const TableCalibrationCase& calibration = GetParam();
    // The expected table is the shipped "gamma_table.txt", whose contents another test checks.
    const std::vector<float> table = ParseNumbers(KrTempFolder::Read(ProgramFolder() + "gamma_table.txt"));
    ASSERT_EQ(table.size(), 1024u);
    KrTempFolder folder;
    const TesterRun run = RunTester(folder, {calibration.input, calibration.environment, "", {}});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    std::vector<std::string> afterEachMenu = {calibration.afterCalibration};
    if (!calibration.ends)
        afterEachMenu.push_back("");
    EXPECT_EQ(run.output, SessionOutput(afterEachMenu));
    // The calibration call comes first in every case, answering the case's status, followed by the
    // case's own calls.
    std::vector<std::string> calls = {TableCalibrateCall(table, calibration.status)};
    calls.insert(calls.end(), calibration.calls.begin(), calibration.calls.end());
    EXPECT_EQ(run.journal, SessionJournal(calls));
}

INSTANTIATE_TEST_SUITE_P(Answers, VeltTesterTableCalibration, ::testing::ValuesIn(kTableCalibrations),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VeltTesterTableCalibration, MissingTableCalibratesNothing)
{
    KrTempFolder folder;
    // The copy gets only "g2.2.txt", so "gamma_table.txt" is missing while its folder still holds
    // a table file.
    const std::string program = InstallTesterCopy(folder, {{"g2.2.txt", NumberText(256, 1)}});
    // Entry 38 reports the missing table and returns to the menu, where 0 ends the session without
    // any call.
    const TesterRun run = RunTester(folder, {"38\n0\n", {}, program, {}});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    const std::string path = NativeFolderOf(program) + "gamma_table.txt";
    EXPECT_EQ(run.output,
              SessionOutput({"Cannot read 1024 numbers from " + path + ": the file cannot be opened\n", ""}));
    EXPECT_EQ(run.journal, SessionJournal({}));
}

// An installation keeps the table files in share/krvelt beside the program's bin folder. The program
// reads from the first of its own folder and that one which holds any table file, so a file missing
// there is reported in the folder the others came from.
TEST(VeltTesterTableFiles, AreReadFromShareKrveltWhenNoneLiesBesideTheProgram)
{
    const std::string besideCurve = NumberText(256, 1);
    std::string installedCurve;  // another curve: a constant
    for (int i = 0; i < 256; ++i)
        installedCurve += "0.5\n";
    const struct {
        const char* what;
        std::map<std::string, std::string> beside;
        std::map<std::string, std::string> installed;
        std::string uploaded;  // the curve's text; empty when entry 39 reports a missing file
    } cases[] = {
        {"beside the program only", {{"g2.2.txt", besideCurve}}, {}, besideCurve},
        {"in share/krvelt only", {}, {{"g2.2.txt", installedCurve}}, installedCurve},
        {"in both", {{"g2.2.txt", besideCurve}}, {{"g2.2.txt", installedCurve}}, besideCurve},
        {"another table file beside the program", {{"gamma_table.txt", NumberText(1024, 1)}},
         {{"g2.2.txt", installedCurve}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KrTempFolder folder;
        const std::string program = InstallTesterCopy(folder, c.beside);
        // share/krvelt is created in every case, even when it stays empty, so which folder is read
        // rests on the files the folders hold, not on whether share/krvelt exists.
        std::filesystem::create_directories(std::filesystem::u8path(folder.Path("share/krvelt")));
        for (const auto& [name, content] : c.installed)
            KrTempFolder::Write(folder.Path("share/krvelt/" + name), content);
        const TesterRun run = RunTester(folder, {"39\n3\n0\n", {}, program, {}});
        EXPECT_EQ(run.exitCode, 0) << run.errors;
        // In the last case "gamma_table.txt" beside the program makes that folder the chosen one,
        // so the "g2.2.txt" in share/krvelt is ignored and reported missing from the program's
        // folder.
        const std::string result = c.uploaded.empty() ? "Cannot read 256 numbers from " + NativeFolderOf(program) +
                                                            "g2.2.txt: the file cannot be opened\n"
                                                      : kUploaded;
        EXPECT_EQ(run.output, SessionOutput({kGammaPrompt + result, ""}));
        EXPECT_EQ(run.journal, SessionJournal(c.uploaded.empty() ? std::vector<std::string>{}
                                                                 : std::vector<std::string>{LutCall(
                                                                       FirstNumbers(c.uploaded, 256), 4, 1)}));
    }
}

}  // namespace
