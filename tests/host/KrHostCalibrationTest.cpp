// KrHost as a calibration loader: its table and profile readers, its own transform, and whole
// uploads run as processes against the simulator and the emulated monitor, plus the demo.
#include "KrHostCurveTrafo.h"
#include "KrHostCurves.h"
#include "KrHostTestProfile.h"
#include "KrHostTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace
{
using Table = std::array<double, kHostLevels>;

// Maps a table index onto 0 to 1, so level 255 is exactly 1.
double Level(int i) { return i / 255.0; }

// 256 lines "r g b" from three functions of the level.
std::string TableText(double (*red)(double), double (*green)(double), double (*blue)(double))
{
    std::string text = "# a calibration\n";
    char line[100];
    for (int i = 0; i < kHostLevels; ++i)
    {
        // Nine significant digits, so level 1 of Identity prints as 0.00392156863, the text the
        // bad-table test searches for.
        std::snprintf(line, sizeof line, "%.9g %.9g %.9g\n", red(Level(i)), green(Level(i)), blue(Level(i)));
        text += line;
    }
    return text;
}

double Identity(double x) { return x; }
double Square(double x) { return x * x; }
// Levels 128 to 152 (x from 0.502 up to 0.596) give 0.2, so the curve drops from 0.498039 at level
// 127 to 0.2 at level 128; level 153 is exactly 0.6 and rises again.
double Dip(double x) { return x > 0.5 && x < 0.6 ? 0.2 : x; } // falls after level 127
double Half(double x) { return x / 2; }

// The numbers of the first line whose first word is key, after its '=' (quotes dropped).
std::vector<double> NumbersOf(const std::string& text, const std::string& key)
{
    for (const std::string& line : SplitLines(text))
    {
        std::istringstream words(line);
        std::string first;
        // The first word must equal key exactly, so "_RLUT = ..." matches but "_RLUT=..." does
        // not.
        if (!(words >> first) || first != key)
            continue;
        // Without an '=' find gives npos and npos + 1 wraps to 0, so the whole line is taken; its
        // first word is not a number, so no values come back.
        std::string rest = line.substr(line.find('=') + 1);
        // Quotes become blanks so quoted numbers parse as words.
        for (char& c : rest)
            if (c == '"')
                c = ' ';
        std::istringstream numbers(rest);
        std::vector<double> values;
        // Stops at the first word that is not a number, so trailing text is ignored.
        for (double value; numbers >> value;)
            values.push_back(value);
        return values;
    }
    // No line with the key: an empty list, which ExpectTable then fails on its size.
    return {};
}

void ExpectTable(const std::vector<double>& stored, const std::function<double(int)>& expected, double tolerance)
{
    // Asserted first so the loop never indexes past a short list; the loop's ASSERT stops at the
    // first wrong level.
    ASSERT_EQ(stored.size(), size_t(kHostLevels));
    for (int i = 0; i < kHostLevels; ++i)
        ASSERT_NEAR(stored[size_t(i)], expected(i), tolerance) << "level " << i;
}

const char* const kNoProfiles = "this build reads no ICC profiles (no Little CMS)";

std::string ReadIn(const KrTempFolder& folder, const std::string& subfolder, const std::string& name)
{
    // The subfolder is the one a run used, such as a test case's name.
    return KrTempFolder::Read(folder.Path(subfolder + "/" + name));
}

TEST(KrHostCurves, ReadsATableFile)
{
    KrTempFolder folder;
    const std::string path = folder.Path("table.txt");
    // The extra "\n" adds an empty last line, which the reader must accept.
    KrTempFolder::Write(path, TableText(Identity, Square, Half) + "\n");
    const KrHostTables tables = KrReadTableFile(path);
    for (int i = 0; i < kHostLevels; ++i)
    {
        EXPECT_NEAR(tables[0][i], Level(i), 1e-9);
        EXPECT_NEAR(tables[1][i], Level(i) * Level(i), 1e-9);
        EXPECT_NEAR(tables[2][i], Level(i) / 2, 1e-9);
    }
}

TEST(KrHostCurves, NamesTheFileAndTheFaultOfABadTable)
{
    const std::string good = TableText(Identity, Identity, Identity);
    const std::string firstRows = good.substr(0, good.find("0.00392156863 0.00392156863"));
    const struct
    {
        const char* what;
        const char* contents; // null: no file
        std::string text;
        std::string message; // after the path; a closing "\n" pins the end of the message
    } cases[] = {
        {"missing", nullptr, "", ": No such file or directory"},
        {"short", "", firstRows, " has 1 rows, not 256"},
        {"empty", "", "", " has 0 rows, not 256"},
        {"too long", "", good + "1 1 1\n", ", line 258: more than 256 rows"},
        {"two numbers", "", firstRows + "0.5 0.5\n", ", line 3: needs three numbers \"r g b\""},
        {"four numbers", "", firstRows + "0.5 0.5 0.5 0.5\n", ", line 3: more than three numbers"},
        {"a word", "", firstRows + "0.5 half 0.5\n", ", line 3: not a number from 0 to 1: half"},
        {"above 1", "", firstRows + "0.5 1.5 0.5\n", ", line 3: not a number from 0 to 1: 1.5"},
        {"negative", "", firstRows + "-0.1 0.5 0.5\n", ", line 3: not a number from 0 to 1: -0.1"},
        {"not finite", "", firstRows + "0.5 0.5 nan\n", ", line 3: not a number from 0 to 1: nan"},
        {"a zero byte", "", firstRows + std::string("0.5 0.5\0x 0.5\n", 14), ", line 3: not a number from 0 to 1: 0.5"},
        // Words are quoted up to 40 bytes, lines end at 4096 bytes.
        {"a long word", "", firstRows + "0.5 0.5 0.5" + std::string(100, 'x') + "\n",
         ", line 3: not a number from 0 to 1: 0.5" + std::string(37, 'x') + "...\n"},
        {"a long line", "", firstRows + "  # " + std::string(5000, 'c') + "\n",
         ", line 3: longer than 4096 bytes: \"# " + std::string(38, 'c') + "...\"\n"},
        {"a long UTF-8 word", "", firstRows + "0.5 " + std::string(39, 'x') + "\xC3\xA9\xC3\xA9 0.5\n",
         ", line 3: not a number from 0 to 1: " + std::string(39, 'x') + "...\n"},
    };
    KrTempFolder folder;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string path = folder.Path(std::string(c.what) + ".txt");
        if (c.contents != nullptr)
            KrTempFolder::Write(path, c.text);
        try
        {
            KrReadTableFile(path);
            ADD_FAILURE() << "read";
        }
        catch (const KrHostInputError& error)
        {
            // Adding "\n" lets a case that ends in "\n" pin the end of the message; the others
            // only need their text to follow the path. The long-word cases show the 40-byte quote:
            // "0.5" plus 37 x, "# " plus 38 c, and 39 x where a two-byte character would cross 40
            // and is left out whole. The zero-byte case has no closing "\n", so only the text
            // before the zero byte is pinned.
            const std::string message = error.what() + std::string("\n");
            // Searched anywhere in the message, so text the reader puts before the path does not
            // matter.
            EXPECT_NE(message.find(path + c.message), std::string::npos) << message;
        }
    }
}

TEST(KrHostCurves, ReadsTheCalibrationCurvesOfAProfile)
{
    if (!KrHostReadsProfiles())
        GTEST_SKIP() << kNoProfiles;
    KrTempFolder folder;
    const std::string path = folder.Path("display.icc");
    // With true the profile has calibration curves; the plain profile below, written with false,
    // is reported as having no 'vcgt' tag.
    WriteTestProfile(path, true);
    const KrHostTables tables = KrReadProfileCurves(path);
    for (int channel = 0; channel < 3; ++channel)
        for (int i = 0; i < kHostLevels; ++i)
            ASSERT_NEAR(tables[channel][i], std::pow(Level(i), kProfileGammas[channel]), 1e-3) << channel << " " << i;
}

TEST(KrHostCurves, NamesTheProfileThatCannotServe)
{
    if (!KrHostReadsProfiles())
        GTEST_SKIP() << kNoProfiles;
    KrTempFolder folder;
    const std::string plain = folder.Path("plain.icc");
    WriteTestProfile(plain, false);
    const std::string text = folder.Path("text.icc");
    KrTempFolder::Write(text, "not a profile\n");
    const std::string below = folder.Path("below.icc");
    WriteTestProfileWithGreenRange(below, -0.25, 1.0);
    const std::string above = folder.Path("above.icc");
    WriteTestProfileWithGreenRange(above, 0.5, 1.5); // above 1 from level 128 on
    // A 'vcgt' tag of one channel, which Little CMS refuses: the tag's channel count follows its
    // type signature, reserved bytes and table kind (big-endian, as the tag table).
    const std::string oneChannel = folder.Path("one-channel.icc");
    {
        WriteTestProfile(oneChannel, true);
        std::string bytes = KrTempFolder::Read(oneChannel);
        // A 32-bit big-endian word starting at byte at.
        const auto word = [&](size_t at) {
            return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
                   uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
        };
        size_t tag = 0;
        // The tag count is the word at byte 128 and each tag entry is 12 bytes from byte 132:
        // signature, then offset, then size, so tag ends up as the offset of the 'vcgt' data.
        for (uint32_t i = 0; i < word(128); ++i)
            if (bytes.compare(132 + 12 * i, 4, "vcgt") == 0)
                tag = word(132 + 12 * i + 4);
        // A zero offset means no 'vcgt' tag was found, and the byte edits below would land in the
        // header.
        ASSERT_NE(tag, 0u);
        // The channel count sits 12 bytes into the tag data and must be 3 before the edit.
        ASSERT_EQ(bytes.substr(tag + 12, 2), std::string("\0\3", 2));
        // Only the low byte changes, making the count 1.
        bytes[tag + 13] = 1;
        KrTempFolder::Write(oneChannel, bytes);
    }
    const struct
    {
        std::string path;
        std::string message; // the whole message, or its start where Little CMS says why
        const char* why;     // a part of Little CMS's reason, or null
    } cases[] = {
        {plain, "the ICC profile " + plain + " has no calibration curves (no 'vcgt' tag)", nullptr},
        {folder.Path("missing.icc"), "cannot read the ICC profile " + folder.Path("missing.icc") + ": No such file or directory",
         nullptr},
        {text, "cannot read the ICC profile " + text + ": ", "Read error"},
        {oneChannel, "cannot read the ICC profile " + oneChannel + ": its 'vcgt' tag: ", "channels"},
        {below, "the ICC profile " + below + ": its 'vcgt' curve for green is -0.25 at level 0, outside 0 to 1", nullptr},
        {above, "the ICC profile " + above + ": its 'vcgt' curve for green is 1.00196 at level 128, outside 0 to 1", nullptr},
    };
    for (const auto& c : cases)
    {
        try
        {
            KrReadProfileCurves(c.path);
            ADD_FAILURE() << c.path;
        }
        catch (const KrHostInputError& error)
        {
            const std::string message = error.what();
            // Without a reason from Little CMS the whole message must match.
            if (c.why == nullptr)
            {
                EXPECT_EQ(message, c.message);
            }
            else
            {
                // rfind at 0 checks that the message starts with c.message.
                EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
                // The reason is looked for only after that start, so it cannot match inside the
                // path.
                EXPECT_NE(message.find(c.why, c.message.size()), std::string::npos) << message;
            }
        }
    }
}

TEST(KrHostCurves, RefusesEveryProfileWhereItReadsNone)
{
    if (KrHostReadsProfiles())
        GTEST_SKIP() << "this build reads ICC profiles";
    KrTempFolder folder;
    const std::string path = folder.Path("display.icc");
    KrTempFolder::Write(path, "whatever the file holds\n");
    // Both an existing file and a missing one get the build's refusal, never "No such file or
    // directory".
    for (const std::string& profile : {path, folder.Path("missing.icc")})
    {
        try
        {
            KrReadProfileCurves(profile);
            ADD_FAILURE() << profile;
        }
        catch (const KrHostInputError& error)
        {
            EXPECT_EQ(std::string(error.what()),
                      "cannot read the ICC profile " + profile + ": this KrHost was built without Little CMS");
        }
    }
}

TEST(KrHostCurves, GammaRequestsAsTheCurvesDefineThem)
{
    const struct
    {
        double gamma;
        int level;
        double value;
    } cases[] = {
        {2.2, 128, std::pow(128 / 255.0, 2.2)},
        {0.0, 0, 0.0},
        {0.0, 255, 1.0},
        {0.0, 2, 2 / 255.0 * 100.0 * 27.0 / 24389.0}, // L* below 8 is linear
        {0.0, 100, std::pow((100 / 255.0 * 100.0 + 16.0) / 116.0, 3.0)},
        {-4.0, 5, 5 / 255.0 / 12.92},
        {-4.0, 255, 1.0},
    };
    for (const auto& c : cases)
    {
        const KrHostTables tables = KrGammaTables(c.gamma);
        // The same curve must be in all three channels.
        for (const Table& table : tables)
            EXPECT_NEAR(table[size_t(c.level)], c.value, 1e-12) << c.gamma << " " << c.level;
    }
    // -1, -4.5 and NaN name no curve and must be refused; -4 and 0 above are accepted.
    for (double unknown : {-1.0, -4.5, std::nan("")})
        EXPECT_THROW(KrGammaTables(unknown), KrHostInputError) << unknown;
}

// Where the device loaded something else than was asked (its base gamma), the plot draws both and
// names each in the legend; channels lying on one another stay apart by their dashes.
TEST(KrHostCurves, PlotsTheRequestBesideWhatWasLoaded)
{
    KrTempFolder folder;
    const KrHostTables requested = KrGammaTables(1.0);
    const KrHostTables loaded = KrGammaTables(2.0);
    // Loaded gamma 2 differs from the requested gamma 1, so the plot carries both sets.
    KrWritePlot(folder.Path("plot.svg"), loaded, requested, "Calibration for gamma 1");
    const std::string plot = KrTempFolder::Read(folder.Path("plot.svg"));
    for (const char* label : {">red loaded<", ">green loaded<", ">blue loaded<", ">red requested<", ">green requested<",
                              ">blue requested<", ">output: fraction of full drive<", ">input: grey level / 255<"})
        EXPECT_NE(plot.find(label), std::string::npos) << label;
    // One dash pattern per channel, so curves that lie on one another stay apart.
    for (const char* dashes : {"stroke-dasharray=\"none\"", "stroke-dasharray=\"12 6\"", "stroke-dasharray=\"3 5\""})
        EXPECT_NE(plot.find(dashes), std::string::npos) << dashes;
    // Three curves loaded and three requested.
    size_t polylines = 0;
    // Starting each search one past the last find counts every polyline once.
    for (size_t at = plot.find("<polyline"); at != std::string::npos; at = plot.find("<polyline", at + 1))
        ++polylines;
    // Three loaded curves and three requested ones.
    EXPECT_EQ(polylines, 6u);
}

TEST(KrHostCurveTrafo, ReadsTheTablesBetweenEntriesAndWritesThroughAssign)
{
    // Red squared, green the identity, blue falling from 1 to 0.
    KrHostTables tables{};
    for (int i = 0; i < kHostLevels; ++i)
    {
        tables[0][i] = Level(i) * Level(i);
        tables[1][i] = Level(i);
        tables[2][i] = 1.0 - Level(i);
    }
    const KrHostCurveTrafo transform(tables);
    const struct
    {
        double in[3];
        double out[3];
    } cases[] = {
        {{0, 255, 10}, {0, 255, 245}},
        {{127.5, 127.5, 127.5}, {255 * (tables[0][127] + tables[0][128]) / 2, 127.5, 127.5}},
        {{-3, 300, std::nan("")}, {0, 255, 255}}, // out of range and NaN go to the nearest end
    };
    for (const auto& c : cases)
    {
        KrHostVector vector; // in and out are the same object, as in an upload
        vector.SetSize(3);
        for (int k = 0; k < 3; ++k)
            vector.At(k) = c.in[k];
        // The same vector is both input and output, so the transform must read each value before
        // overwriting it.
        transform.TransformInto(vector, vector);
        ASSERT_EQ(vector.GetSize(), 3);
        // The type set on the vector must be the same code GetOutputSpace(0) gives below.
        EXPECT_EQ(vector.GetType(), 0x52474220);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(vector.Get(k), c.out[k], 1e-9) << c.in[k];
    }
    KrHostVector shortVector;
    shortVector.SetSize(2);
    // A vector of two values is passed through without an exception and keeps its size.
    transform.TransformInto(shortVector, shortVector);
    EXPECT_EQ(shortVector.GetSize(), 2);
    EXPECT_EQ(transform.GetOutputSpace(0), 0x52474220);
}

// The simulator's state file from the checkout, in a subfolder of its own.
void PrepareSimulator(const KrTempFolder& folder, const std::string& subfolder)
{
    // create_directories also makes the subfolder when it exists already.
    std::filesystem::create_directories(folder.Path(subfolder));
    // Copies the default state file, which the simulator reads and rewrites.
    std::filesystem::copy_file(KR_SOURCE_DIR "/host/MonitorSimulation.default.txt",
                               folder.Path(subfolder + "/MonitorSimulation.txt"));
}

// One simulator run: what names the run's subfolder and the test, arguments end the command line,
// title is looked for in the plot, expected gives each channel's stored value per level, and
// needsProfiles skips the case in builds without Little CMS.
struct SimulatorUploadCase
{
    const char* what;
    std::string arguments;
    std::string title;
    std::function<double(int)> expected[3];
    double tolerance;
    bool needsProfiles;
};

// gtest prints a failing case by its name.
void PrintTo(const SimulatorUploadCase& c, std::ostream* os) { *os << c.what; }

// The paths start with "../" because table.txt and display.icc sit in the test folder, one level
// above each run's subfolder.
const SimulatorUploadCase kSimulatorUploads[] = {
    {"gamma", "gamma 2.2", "Calibration for gamma 2.2",
     {[](int i) { return std::pow(Level(i), 2.2); }, [](int i) { return std::pow(Level(i), 2.2); },
      [](int i) { return std::pow(Level(i), 2.2); }},
     1e-6, false},
    {"table", "table ../table.txt", "Calibration table ../table.txt",
     {[](int i) { return Level(i); }, [](int i) { return Level(i) * Level(i); },
      [](int i) { return Level(i) / 2; }},
     1e-6, false},
    {"profile", "profile ../display.icc", "Calibration of profile ../display.icc",
     {[](int i) { return std::pow(Level(i), kProfileGammas[0]); }, [](int i) { return std::pow(Level(i), kProfileGammas[1]); },
      [](int i) { return std::pow(Level(i), kProfileGammas[2]); }},
     1e-3, true},
};

class KrHostSimulatorUpload : public ::testing::TestWithParam<SimulatorUploadCase>
{
};

TEST_P(KrHostSimulatorUpload, StoresTheRequestedTablesInTheStateFile)
{
    const SimulatorUploadCase& c = GetParam();
    if (c.needsProfiles && !KrHostReadsProfiles())
        GTEST_SKIP() << kNoProfiles;
    KrTempFolder folder;
    // Identity, square and half: the curves the table case expects.
    KrTempFolder::Write(folder.Path("table.txt"), TableText(Identity, Square, Half));
    if (c.needsProfiles)
        WriteTestProfile(folder.Path("display.icc"), true);
    PrepareSimulator(folder, c.what);
    // The simulator device is chosen by class, brightness 0.5 goes in before the load, and the
    // plot goes to the run's subfolder.
    const HostRun run =
        RunHost(folder, c.what, Words("--class KrVeltSimulatorDevice --plot plot.svg connect 0 brightness 0.5 " + c.arguments));
    // On failure the run's standard error is printed.
    ASSERT_EQ(run.exitCode, 0) << ::testing::PrintToString(run.err);
    const std::string state = ReadIn(folder, c.what, "MonitorSimulation.txt");
    // The keys under which the state file holds the three curves.
    const char* const keys[] = {"_RLUT", "_GLUT", "_BLUT"};
    for (int channel = 0; channel < 3; ++channel)
        ExpectTable(NumbersOf(state, keys[channel]), c.expected[channel], c.tolerance);
    // The brightness set on the command line is stored as given.
    EXPECT_EQ(NumbersOf(state, "_Brightness"), std::vector<double>{0.5});
    // A good run writes nothing to standard error.
    EXPECT_EQ(run.err, Lines{});
    EXPECT_EQ(ReadIn(folder, c.what, "journal.txt"), ""); // the simulator never calls the SDK

    const std::string plot = KrWithLfLineEnds(ReadIn(folder, c.what, "plot.svg")); // a text file, CR LF on Windows
    // rfind at 0 checks that the file starts with the SVG root element.
    EXPECT_EQ(plot.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\"", 0), 0u);
    // The title as a whole text element.
    EXPECT_NE(plot.find(">" + c.title + "</text>"), std::string::npos);
    // One line per channel, named in the legend; the simulator stores what was asked.
    for (const char* colour : {"red", "green", "blue"})
    {
        EXPECT_NE(plot.find("<polyline fill=\"none\" stroke=\"" + std::string(colour) + "\""), std::string::npos);
        EXPECT_NE(plot.find(">" + std::string(colour) + "</text>"), std::string::npos);
    }
    // With the stored curves equal to the request, no requested curves or labels appear.
    EXPECT_EQ(plot.find("requested"), std::string::npos);
    // The file ends with the closing tag and one line end, after CR LF became LF.
    EXPECT_EQ(plot.substr(plot.size() - 7), "</svg>\n");
}

// Each instance is named after its case, as in
// Requests/KrHostSimulatorUpload.StoresTheRequestedTablesInTheStateFile/gamma.
INSTANTIATE_TEST_SUITE_P(Requests, KrHostSimulatorUpload, ::testing::ValuesIn(kSimulatorUploads),
                         [](const auto& info) { return std::string(info.param.what); });

// One upload on the emulated monitor: the tables land in its state as the profile has them, the
// device's base gamma being set to 1 for the load. This run waits the monitor's three seconds.
TEST(KrHostDeviceUpload, LoadsAProfileIntoTheEmulatedMonitor)
{
    if (!KrHostReadsProfiles())
        GTEST_SKIP() << kNoProfiles;
    KrTempFolder folder;
    WriteTestProfile(folder.Path("display.icc"), true);
    // Without --class, the run uses the device whose state file is state.txt.
    const HostRun run = RunHost(folder, "run", {"connect", "0", "profile", "../display.icc"});
    ASSERT_EQ(run.exitCode, 0) << ::testing::PrintToString(run.err);
    // The run's only output line names the profile and the display.
    EXPECT_EQ(run.out, (Lines{"Profile ../display.icc loaded into display 0"}));
    const std::string state = ReadIn(folder, "run", "state.txt");
    // The state keys for display 0's three curves.
    const char* const keys[] = {"0.lut.4.red", "0.lut.4.green", "0.lut.4.blue"};
    for (int channel = 0; channel < 3; ++channel)
        ExpectTable(NumbersOf(state, keys[channel]),
                    [&](int i) { return std::pow(Level(i), kProfileGammas[channel]); }, 1e-3);
}

// A table file of one line of megabytes is refused from its first kilobytes, and the message
// quotes only its start.
TEST(KrHostBadInput, RefusesAnEndlessLineFromItsStart)
{
    KrTempFolder folder;
    // 8 << 20 fives after "0." with no line end, one line of about 8 MiB.
    KrTempFolder::Write(folder.Path("endless.txt"), "0." + std::string(8 << 20, '5'));
    const HostRun run = RunHost(folder, "run", {"connect", "0", "table", "../endless.txt"});
    // Bad input exits with 2, as in the cases of the next test.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, Lines{});
    // The quote is 40 bytes: "0." and 38 fives, then "...".
    EXPECT_EQ(run.err, Lines{"KrHost: ../endless.txt, line 1: longer than 4096 bytes: \"0." + std::string(38, '5') + "...\""});
}

TEST(KrHostBadInput, FailsPlainlyAndLeavesTheFilesAlone)
{
    // The default state file's text, reused as c.state by most cases.
    const std::string defaults = KrTempFolder::Read(KR_SOURCE_DIR "/host/MonitorSimulation.default.txt");
    const struct
    {
        const char* what;
        const char* state; // null: no state file
        std::string arguments;
        int exitCode;
        std::string error; // the first line of standard error
    } cases[] = {
        {"no state file", nullptr, "--class KrVeltSimulatorDevice connect 0 show", 1,
         "KrHost: MonitorSimulation.txt not found in "},
        // The state file is checked before the device is made.
        {"no display slots", "Monitor = \n{\n\tVeltPort = 0\n}\n", "--class KrVeltSimulatorDevice connect 0 show", 2,
         "KrHost: MonitorSimulation.txt has no section for display 0: Display0 and Display1 name no section whose "
         "VeltPort is 0"},
        {"no VeltPort", "Display0 = Monitor\nMonitor = \n{\n\tBrightness = 0.5\n}\n",
         "--class KrVeltSimulatorDevice connect 0 show", 2, "KrHost: MonitorSimulation.txt has no section for display 0"},
        {"a malformed file", "Display0 = \"Monitor\n", "--class KrVeltSimulatorDevice connect 0 show", 2,
         "KrHost: MonitorSimulation.txt, line 1: the quoted text that starts here has no closing '\"'"},
        {"another display", defaults.c_str(), "--class KrVeltSimulatorDevice connect 1 show", 2,
         "KrHost: MonitorSimulation.txt has no section for display 1"},
        {"a falling table", defaults.c_str(), "--class KrVeltSimulatorDevice table ../falling.txt", 2,
         "KrHost: ../falling.txt: the blue curve falls at level 128 (0.200000 after 0.498039), and the device can "
         "load only curves that never fall"},
        {"a missing table", defaults.c_str(), "--class KrVeltSimulatorDevice connect 0 table missing.txt", 2,
         "KrHost: cannot read the table file missing.txt: No such file or directory"},
        {"a short table", defaults.c_str(), "--class KrVeltSimulatorDevice connect 0 table MonitorSimulation.txt", 2,
         "KrHost: MonitorSimulation.txt, line 5: not a number from 0 to 1: Display0"},
        {"a profile without curves", defaults.c_str(), "connect 0 profile ../plain.icc", 2,
         KrHostReadsProfiles() ? "KrHost: the ICC profile ../plain.icc has no calibration curves (no 'vcgt' tag)"
                               : "KrHost: cannot read the ICC profile ../plain.icc: this KrHost was built without Little CMS"},
        {"a plot without a load", defaults.c_str(), "--plot plot.svg connect 0 show", 2,
         "KrHost: --plot plot.svg has nothing to plot: it needs gamma, table, profile, cal or clear"},
    };
    // A missing state file exits with 1; every other case exits with 2.
    KrTempFolder folder;
    // The plain profile exists only in builds that can write it; in others the message is about
    // the build.
    if (KrHostReadsProfiles())
        WriteTestProfile(folder.Path("plain.icc"), false);
    // Blue follows Dip, so the table falls at level 128, the fault the falling-table case expects.
    KrTempFolder::Write(folder.Path("falling.txt"), TableText(Identity, Square, Dip));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case runs in its own subfolder named after it.
        std::filesystem::create_directories(folder.Path(c.what));
        if (c.state != nullptr)
            KrTempFolder::Write(folder.Path(std::string(c.what) + "/MonitorSimulation.txt"), c.state);
        const HostRun run = RunHost(folder, c.what, Words(c.arguments));
        EXPECT_EQ(run.exitCode, c.exitCode);
        // Exactly one line on standard error, and it starts with the case's text.
        ASSERT_EQ(run.err.size(), 1u);
        EXPECT_EQ(run.err[0].rfind(c.error, 0), 0u) << run.err[0];
        // No Set_RGB_LUT call reached the journal: nothing was loaded.
        EXPECT_EQ(ReadIn(folder, c.what, "journal.txt").find("Set_RGB_LUT"), std::string::npos);
        // The pointer comparison tells a case's own state text from the shared defaults; only the
        // former is checked to be unchanged.
        if (c.state != nullptr && c.state != defaults.c_str())
        {
            EXPECT_EQ(ReadIn(folder, c.what, "MonitorSimulation.txt"), c.state);
        }
        // A refused run writes no plot.
        EXPECT_FALSE(std::filesystem::exists(folder.Path(std::string(c.what) + "/plot.svg")));
    }
}

// The demo on this build: both calibrations, the stored tables' ends, and the files it names, in
// the folder it is given, emptied of an earlier run's files first. It waits the emulated SDK's three
// seconds once.
TEST(KrHostDemo, RunsBothCalibrations)
{
    if (!KrRunsShellScripts())
        GTEST_SKIP() << "the demo is a bash script";
    KrTempFolder folder;
    // The build folder, two levels above the KrHost program.
    const std::string build = std::filesystem::path(KR_HOST_PROGRAM).parent_path().parent_path().string();
    const std::string work = folder.Path("demo");
    // What an earlier run left: its mark, a journal the new one must not go on from, and a stray file.
    std::filesystem::create_directories(std::filesystem::u8path(work));
    // The mark and the files beside it stand for an earlier run, so the demo may empty the folder
    // before it starts.
    KrTempFolder::Write(work + "/.velt-demo", "");
    KrTempFolder::Write(work + "/journal.txt", "EarlierRun() -> 1\n");
    KrTempFolder::Write(work + "/earlier.svg", "<svg/>");
    const KrProcessResult demo = KrRunProcess(
        {KR_SOURCE_DIR "/scripts/demo",
         {},
         {{"TMPDIR", folder.Path()}, {"KR_DEMO_BUILD", build}, {"KR_DEMO_FOLDER", work}},
         folder.Path(),
         "",
         120});
    ASSERT_EQ(demo.exitCode, 0) << demo.errors;
    const Lines out = SplitLines(demo.output);
    // Each wanted line must equal an output line exactly.
    const auto has = [&](const std::string& line) { return std::find(out.begin(), out.end(), line) != out.end(); };
    for (const char* line : {"_RLUT first 0.000000 last 1.000000", "_GLUT first 0.000000 last 1.000000",
                             "_BLUT first 0.000000 last 1.000000", "Plot written to simulator-gamma-2.2.svg",
                             "Plot written to device-gamma-2.2.svg", "SaveBrighntessForMode(75, 4) -> 1",
                             "Saved the tables of display 0 to simulator.cal",
                             "simulator.cal IS loaded in display 0 (largest difference 0.000%, tolerance 0.5%)",
                             "The Value of Brightness is = 75"})
        EXPECT_TRUE(has(line)) << line;
    // Some output line must start with "Set_RGB_LUT([0 " and contain "], 4) -> 1": a table was
    // uploaded and the call returned 1.
    bool uploaded = false;
    for (const std::string& line : out)
        uploaded = uploaded || (line.rfind("Set_RGB_LUT([0 ", 0) == 0 && line.find("], 4) -> 1") != std::string::npos);
    EXPECT_TRUE(uploaded);
    // The earlier journal line is not in the output, so the new journal did not go on from it.
    EXPECT_FALSE(has("EarlierRun() -> 1"));
    EXPECT_EQ(demo.errors, "");

    // The demo keeps its folder, says where it is and which plots to open.
    EXPECT_TRUE(has("== Files in " + work));
    for (const char* name : {"MonitorSimulation.txt", "simulator-gamma-2.2.svg", "simulator.cal", "device-gamma-2.2.svg",
                             "monitor-state.txt", "journal.txt", "simulator.log", "device.log"})
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::u8path(work + "/" + name))) << name;
    // The stray file from the earlier run was removed.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::u8path(work + "/earlier.svg")));
    for (const char* plot : {"simulator-gamma-2.2.svg", "device-gamma-2.2.svg"})
        EXPECT_TRUE(has("   " + work + "/" + plot)) << plot;
}

// A folder the demo did not make is not emptied: the demo refuses it and touches nothing.
TEST(KrHostDemo, LeavesAForeignFolderAlone)
{
    if (!KrRunsShellScripts())
        GTEST_SKIP() << "the demo is a bash script";
    KrTempFolder folder;
    const std::string build = std::filesystem::path(KR_HOST_PROGRAM).parent_path().parent_path().string();
    // A file with no demo mark beside it, in the folder handed to the demo.
    KrTempFolder::Write(folder.Path("notes.txt"), "keep me");
    const KrProcessResult demo = KrRunProcess(
        {KR_SOURCE_DIR "/scripts/demo", {}, {{"KR_DEMO_BUILD", build}, {"KR_DEMO_FOLDER", folder.Path()}}, folder.Path(), "", 60});
    // The demo refuses the folder with exit code 2.
    EXPECT_EQ(demo.exitCode, 2);
    // Its error names the refused folder.
    EXPECT_NE(demo.errors.find(folder.Path()), std::string::npos) << demo.errors;
    EXPECT_EQ(demo.output, "");
    // The folder still holds only notes.txt, with its text unchanged.
    EXPECT_EQ(folder.Names(), std::set<std::string>{"notes.txt"});
    EXPECT_EQ(KrTempFolder::Read(folder.Path("notes.txt")), "keep me");
}
}
