// KrHost's reader of the simulator's state file: tables the plug-in's simulator stored read back
// as uploaded, hand-made files read as the simulator reads them, and bad files named plainly.
#include "KrHostCurveTrafo.h"
#include "KrHostSimulatorState.h"
#include "KrHostTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace
{
using Curve = std::function<double(double)>;

// Fills each channel with its curve evaluated at each of kHostLevels levels: red into tables[0],
// green into [1], blue into [2].
KrHostTables MakeTables(const Curve& red, const Curve& green, const Curve& blue)
{
    KrHostTables tables{};
    for (int i = 0; i < kHostLevels; ++i)
    {
        tables[0][i] = red(KrHostLevel(i));
        tables[1][i] = green(KrHostLevel(i));
        tables[2][i] = blue(KrHostLevel(i));
    }
    return tables;
}

// Compares channel by channel within 1e-6, about the precision that six decimals of " %f" keep;
// the first mismatch stops the test and names the channel and level.
void ExpectTables(const KrHostTables& read, const KrHostTables& expected)
{
    for (int channel = 0; channel < 3; ++channel)
        for (int i = 0; i < kHostLevels; ++i)
            ASSERT_NEAR(read[channel][i], expected[channel][i], 1e-6) << "channel " << channel << ", level " << i;
}

// The simulator looks for its state file in the current folder.
class ScopedCurrentFolder
{
public:
    // Saves the current folder to return to, then switches, so code inside this scope finds
    // relative files in folder.
    explicit ScopedCurrentFolder(const std::string& folder) : previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(std::filesystem::u8path(folder));
    }
    // Returns to the saved folder when the scope is left, also when an assertion leaves it early.
    ~ScopedCurrentFolder() { std::filesystem::current_path(previous); }
    // Copies are deleted, so only one object ever restores the folder.
    ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
    ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;

private:
    std::filesystem::path previous;
};

TEST(KrHostSimulatorState, ReadsBackTheTablesTheSimulatorStored)
{
    // Stops with the loader's error when the plug-in could not be loaded.
    ASSERT_TRUE(ThePlugin().IsLoaded()) << ThePlugin().Error();
    const std::vector<KrModule> modules = ThePlugin().Modules();
    // The simulator is one of the classes the plug-in offers, looked up here by class name.
    const auto simulator = std::find_if(modules.begin(), modules.end(), [](const KrModule& module)
                                        { return module.className == "KrVeltSimulatorDevice"; });
    ASSERT_NE(simulator, modules.end());

    // Display0 names the section for display 1 and Display1 the one for display 0; the plain
    // RLUT is a preset that the stored _RLUT overrides.
    KrTempFolder folder;
    // The simulator finds this same file through the relative name, because the current folder is
    // switched to folder below.
    const std::string path = folder.Path("MonitorSimulation.txt");
    KrTempFolder::Write(path, "Display0 = Second\nDisplay1 = First\n"
                              "First = \n{\n\tVeltPort = 0\n}\n"
                              "Second = \n{\n\tVeltPort = 1\n\tRLUT = 0.5 0.5\n}\n");
    // A different set of curves for each display, so reading one display's section in place of the
    // other's fails.
    const KrHostTables uploads[] = {
        MakeTables([](double x) { return std::pow(x, 2.2); }, [](double x) { return std::sqrt(x); },
                   [](double x) { return 0.25 + 0.5 * x; }),
        MakeTables([](double x) { return x * x * x; }, [](double x) { return 0.1 + 0.8 * x * x; },
                   [](double x) { return 1.0 - (1.0 - x) * (1.0 - x); }),
    };
    {
        // Only the uploads run inside folder; the current folder is back before the reads, which
        // use the full path.
        const ScopedCurrentFolder inFolder(folder.Path());
        for (int display = 0; display < 2; ++display)
        {
            // A fresh device for each display: connect, upload the tables through a
            // KrHostCurveTrafo, destroy; the file is read only after both devices are gone.
            KrMonitorDevice* device = simulator->create();
            EXPECT_EQ(device->ConnectMonitor(display), 0);
            KrHostCurveTrafo transform(uploads[display]);
            device->SetRGBCalibration(&transform, nullptr);
            simulator->destroy(device);
        }
    }
    // Display 0's tables must come from First, whose VeltPort is 0, even though Display1 is the
    // key that names it: the reader matches the section by VeltPort.
    for (int display = 0; display < 2; ++display)
    {
        SCOPED_TRACE(display);
        ExpectTables(KrReadSimulatorTables(path, display), uploads[display]);
    }
}

// The tables every readable file below holds for the display asked for.
const KrHostTables kWanted = MakeTables([](double x) { return x; }, [](double x) { return x * x; },
                                        [](double x) { return x / 2; });

// A table as the simulator writes it: " %f" for every level.
std::string Numbers(const std::array<double, kHostLevels>& table, int count = kHostLevels)
{
    // Writes count numbers; i % kHostLevels starts the table over, so 257 gives one number more
    // than a table has and 255 one fewer.
    std::string text;
    char number[32];
    for (int i = 0; i < count; ++i)
    {
        std::snprintf(number, sizeof number, " %f", table[i % kHostLevels]);
        text += number;
    }
    return text;
}

// Wraps the text in double quotes without escaping anything inside.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// A table where none must be read.
const std::string kDecoy = [] {
    // Every level is 0.5, unlike any table in kWanted, so reading this in place of a wanted table
    // shows up in ExpectTables.
    std::array<double, kHostLevels> half;
    half.fill(0.5);
    return Quoted(Numbers(half));
}();

// The wanted tables as section lines at one indent, under the given keys.
std::string TableLines(const char* prefix = "_", const char* lineEnd = "\n")
{
    // The prefix "_" gives the keys the simulator stores, "" gives the plain preset keys; lineEnd
    // lets a file use "\r\n".
    const char* const keys[] = {"RLUT", "GLUT", "BLUT"};
    std::string lines;
    for (int channel = 0; channel < 3; ++channel)
        lines += std::string("\t") + prefix + keys[channel] + " = " + Quoted(Numbers(kWanted[channel])) + lineEnd;
    return lines;
}

// An entry holding depth levels of blocks, one entry in each.
std::string Nested(int depth)
{
    // For example, Nested(2) gives "\tdeep = \n{x = \n{x = \n}}\n": each opened block holds one
    // entry, the next opening, and all the closing braces share one line.
    std::string text = "\tdeep = \n";
    for (int level = 0; level < depth; ++level)
        text += "{x = \n";
    return text + std::string(size_t(depth), '}') + "\n";
}

struct GoodCase
{
    const char* what;
    std::string text;
    int display;
};

// Lets gtest print a case by its name rather than by its bytes.
void PrintTo(const GoodCase& c, std::ostream* os) { *os << c.what; }

class KrHostSimulatorFile : public ::testing::TestWithParam<GoodCase>
{
};

// Each case writes its text as the state file and expects kWanted for its display.
TEST_P(KrHostSimulatorFile, FindsTheTablesOfTheDisplay)
{
    KrTempFolder folder;
    const std::string path = folder.Path("MonitorSimulation.txt");
    KrTempFolder::Write(path, GetParam().text);
    ExpectTables(KrReadSimulatorTables(path, GetParam().display), kWanted);
}

// The red table's numbers without quotes, for cases that write a value unquoted or split it across
// lines.
const std::string kRamp = Numbers(kWanted[0]);

// In the CRLF case the quoted _RLUT value breaks after its 99th character, with "\r\n" inside the
// quotes, and the _GLUT and _BLUT lines are cut from TableLines starting at "\t_GLUT".
const GoodCase kGoodFiles[] = {
    {"as_written", "Display0 = A\nDisplay1 = B\nA = \n{\n\tVeltPort = 0\n" + TableLines() + "}\n", 0},
    {"swapped_ports",
     "Display0 = A\nDisplay1 = B\nA = \n{\n\tVeltPort = 1\n\t_RLUT = " + kDecoy + "\n}\nB = \n{\n\tVeltPort = 0\n" +
         TableLines() + "}\n",
     0},
    {"underscore_before_plain",
     "Display0 = A\nA = \n{\n\tVeltPort = 0\n\tRLUT = " + kDecoy + "\n\tGLUT = " + kDecoy + "\n" + TableLines() +
         "\tBLUT = " + kDecoy + "\n}\n",
     0},
    {"plain_keys_as_presets", "Display0 = A\nA = \n{\n\tVeltPort = 0\n" + TableLines("") + "}\n", 0},
    {"crlf_and_a_quoted_value_over_two_lines",
     "Display1 = A\r\nA = \r\n{\r\n\tVeltPort = 1\r\n\t_RLUT = \"" + kRamp.substr(0, 99) + "\r\n" + kRamp.substr(99) +
         "\"\r\n" + TableLines("_", "\r\n").substr(TableLines("_", "\r\n").find("\t_GLUT")) + "}\r\n",
     1},
    {"unquoted_and_empty_values",
     "Display0 = A\nA = \n{\n\tVeltPort = 0\n\tMaxBrightness =\n\t_RLUT =" + kRamp + "  \n\t_GLUT = " +
         Numbers(kWanted[1]) + "\n\t_BLUT =\t" + Numbers(kWanted[2]) + "\n}\n",
     0},
    {"quoted_names_with_escapes",
     "Display0 = \"my \\\"first\\\" monitor\"\n\"my \\\"first\\\" monitor\" = \n{\n\tVeltPort = 0\n" + TableLines() +
         "}\n",
     0},
    {"first_of_equal_keys",
     "Display0 = A\nDisplay0 = B\nA = \n{\n\tVeltPort = 0\n" + TableLines() + "\t_RLUT = " + kDecoy +
         "\n}\nB = \n{\n\tVeltPort = 0\n\t_RLUT = " + kDecoy + "\n}\n",
     0},
    {"section_at_a_path",
     "Display0 = /Monitors/First/\nMonitors = \n{\n\tFirst = \n\t{\n\tVeltPort = 0\n" + TableLines() + "\t}\n}\n", 0},
    {"comments_mark_and_outer_braces",
     "\xEF\xBB\xBF# state\n{\n#{ a block comment\nDisplay0 = B\n#}\nDisplay0 = A # not a comment\n"
     "\"A # not a comment\" = \n{\n\tVeltPort = 0\n" +
         TableLines() + "}\n}\nnot an entry\n",
     0},
    {"nesting_far_deeper_than_a_state_file",
     "Display0 = A\nA = \n{\n\tVeltPort = 0\n" + Nested(200000) + TableLines() + "}\n", 0},
};

// Names each instantiation after the case's what, which is why the names hold only letters and
// underscores, as gtest requires of parameter names.
INSTANTIATE_TEST_SUITE_P(Files, KrHostSimulatorFile, ::testing::ValuesIn(kGoodFiles),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(KrHostSimulatorState, NamesTheFileAndTheFaultOfABadFile)
{
    // Opens section A with VeltPort 0 and leaves its block open; each case adds its table lines
    // and a closing "}".
    const std::string head = "Display0 = A\nDisplay1 = B\nA = \n{\n\tVeltPort = 0\n";
    const std::string red = "\t_RLUT = " + Quoted(Numbers(kWanted[0])) + "\n";
    const std::string blue = "\t_BLUT = " + Quoted(Numbers(kWanted[2])) + "\n";
    const auto green = [&](const std::string& numbers) { return "\t_GLUT = " + Quoted(numbers) + "\n"; };
    // good.substr(9) drops the first " %f" number, which is nine characters for a value below 10
    // such as " 0.000000", so a word put in front takes its place and the count stays 256.
    // too_large holds 17 << 20 newlines, 17 MiB, past the 16 MiB the reader accepts.
    const std::string good = Numbers(kWanted[1]);
    const struct
    {
        const char* what;
        const char* contents; // null: no file
        std::string text;
        int display;
        std::string message; // "@" stands for the path
    } cases[] = {
        {"missing", nullptr, "", 0, "cannot read @: No such file or directory"},
        {"too_large", "", head + red + green(good) + blue + "}\n" + std::string(17 << 20, '\n'), 0,
         "cannot read @: larger than 16 MiB, too large for a state file"},
        {"no_separator", "", "Display0 = A\nA 1\n", 0, "@, line 2: a key must be followed by \" = \" and its value"},
        {"touching_separator", "", "Display0=A\n", 0, "@, line 1: a key must be followed by \" = \" and its value"},
        {"unclosed_quote", "", head + red + "\t_GLUT = \"" + good + "\n}\n", 0,
         "@, line 7: the quoted text that starts here has no closing '\"'"},
        {"escaped_last_quote", "", "Display0 = \"A\\\"\n", 0,
         "@, line 1: the quoted text that starts here has no closing '\"'"},
        {"block_before_entry", "", "Display0 = A\nA = \n{\n\t{\n\t}\n}\n", 0,
         "@, line 4: '{' opens a block before any entry it could belong to"},
        {"unclosed_bracket", "", "<Display0 = \"A\"\nA = \n", 0,
         "@, line 1: the entry opened with '<' is not closed by '>'"},
        {"no_section_for_display", "", head + red + green(good) + blue + "}\n", 1,
         "@ has no section for display 1: Display0 and Display1 name no section whose VeltPort is 1"},
        {"section_without_block", "", "Display0 = A\nA = \n", 0,
         "@ has no section for display 0: Display0 and Display1 name no section whose VeltPort is 0"},
        {"no_tables_yet", "", head + "}\n", 0,
         "@: display 0 holds no calibration tables yet (no _RLUT): load one first"},
        {"one_table_missing", "", head + red + blue + "}\n", 0,
         "@: display 0 holds no calibration tables yet (no _GLUT): load one first"},
        {"short_table", "", head + red + green(Numbers(kWanted[1], 255)) + blue + "}\n", 0,
         "@, line 7: _GLUT has 255 numbers, not 256"},
        {"long_table", "", head + red + green(Numbers(kWanted[1], 257)) + blue + "}\n", 0,
         "@, line 7: _GLUT has 257 numbers, not 256"},
        {"empty_table", "", head + red + "\t_GLUT = \n" + blue + "}\n", 0, "@, line 7: _GLUT has 0 numbers, not 256"},
        {"not_a_number", "", head + red + green(" half" + good.substr(9)) + blue + "}\n", 0,
         "@, line 7: _GLUT holds half, which is not a finite number"},
        {"nan", "", head + red + green(" nan" + good.substr(9)) + blue + "}\n", 0,
         "@, line 7: _GLUT holds nan, which is not a finite number"},
        {"infinite", "", head + red + green(" 1e999" + good.substr(9)) + blue + "}\n", 0,
         "@, line 7: _GLUT holds 1e999, which is not a finite number"},
        {"crlf_lines_counted_once", "",
         "Display0 = A\r\nA = \r\n{\r\n\tVeltPort = 0\r\n" + red + green(" 0.5 0.5") + "}\r\n", 0,
         "@, line 6: _GLUT has 2 numbers, not 256"},
    };
    KrTempFolder folder;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case has its own file, so the path in each message differs.
        const std::string path = folder.Path(std::string(c.what) + ".txt");
        // The missing case writes nothing, so the reader meets no file at that path.
        if (c.contents != nullptr)
            KrTempFolder::Write(path, c.text);
        std::string expected = c.message;
        // Puts the case's path in place of the message's '@'.
        expected.replace(expected.find('@'), 1, path);
        // The read must throw KrHostInputError: if it returns, ADD_FAILURE marks the case, and an
        // exception of another type leaves the try and fails the test.
        try
        {
            KrReadSimulatorTables(path, c.display);
            ADD_FAILURE() << "read";
        }
        catch (const KrHostInputError& error)
        {
            EXPECT_EQ(std::string(error.what()), expected);
        }
    }
}
}
