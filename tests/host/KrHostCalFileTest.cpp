// Argyll's calibration files (.cal): KrHost writes what Argyll's tools write for a display and
// reads it back, reads Argyll's own files of any number of entries, names the file and the fault
// of a bad one, and leaves nothing behind when it cannot write.
#include "KrHostCalFile.h"
#include "KrHostCurves.h"
#include "KrHostTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Skip reason for builds where KrHostReadsProfiles() is false; each read or write test below
// checks it first and skips, and the last test runs only in such builds.
const char* const kNoCalFiles = "this build reads no .cal files (no Little CMS)";

// Maps a table index onto 0 to 1, so level 51 is 0.2 and level 255 is exactly 1.
double Level(int i) { return i / 255.0; }

// The line's words joined by one blank: Little CMS writes tabs, Argyll blanks.
std::string Normalised(const std::string& line)
{
    // Puts a blank only before words after the first, so "0\t0\t0.02\t0" becomes "0 0 0.02 0" and
    // blanks at either end of the line vanish.
    std::string joined;
    for (const std::string& word : Words(line))
        joined += (joined.empty() ? "" : " ") + word;
    return joined;
}

// Compares each line only after normalising it, so wanted must be written with single blanks and
// no padding.
bool HasLine(const Lines& lines, const std::string& wanted)
{
    for (const std::string& line : lines)
        if (Normalised(line) == wanted)
            return true;
    return false;
}

// A .cal file as Argyll's synthcal writes one for a display (Argyll 2.3), around the data rows.
// The rows start on line 16.
std::string ArgyllText(const std::vector<std::string>& rows, int sets, const std::string& fields = "RGB_I RGB_R RGB_G RGB_B")
{
    std::ostringstream text;
    text << "CAL    \n\n"
         << "DESCRIPTOR \"Argyll Device Calibration Curves\"\n"
         << "ORIGINATOR \"Argyll synthcal\"\n"
         << "CREATED \"Sat Dec 12 21:43:53 2026\"\n"
         << "DEVICE_CLASS \"DISPLAY\"\n"
         << "COLOR_REP \"RGB\"\n\n"
         << "NUMBER_OF_FIELDS " << Words(fields).size() << "\n"
         << "BEGIN_DATA_FORMAT\n"
         << fields << " \n"
         << "END_DATA_FORMAT\n\n"
         << "NUMBER_OF_SETS " << sets << "\n"
         << "BEGIN_DATA\n";
    // Each row ends in a blank before its line end, as the format line does.
    for (const std::string& row : rows)
        text << row << " \n";
    text << "END_DATA\n";
    return text.str();
}

// synthcal -t d -p 2.2,1.8,1.0 -r 5: five entries of gammas 2.2, 1.8 and 1.
const std::vector<std::string> kFiveRows = {"0.00000 0.00000 0.00000 0.00000", "0.25 0.0473661 0.0824692 0.25",
                                            "0.5 0.217638 0.287175 0.5", "0.75 0.531049 0.595813 0.75", "1 1 1 1"};

// Curves that are neither the identity nor equal to each other, with values of every size.
KrHostTables SomeCurves()
{
    // Zero-initialised, though the loop below sets every entry of all three channels.
    KrHostTables tables{};
    for (int i = 0; i < kHostLevels; ++i)
    {
        const double x = Level(i);
        // Red: a plain power curve from 0 to 1.
        tables[0][i] = std::pow(x, 2.2);
        // Green: a smooth S-curve squeezed into 0.02 to 0.98, so level 0 gives 0.02 and level 255
        // gives 0.02 + 0.96 * 1 = 0.98, the values the first and last data rows are checked for.
        tables[1][i] = 0.02 + 0.96 * x * x * (3 - 2 * x);
        // Blue: levels 0 to 7 get tiny values 0 to 7e-7, the rest a square root held just below 1,
        // so writing must keep both very small numbers and many digits.
        tables[2][i] = i < 8 ? 1e-7 * i : std::sqrt(x) * (1 - 1e-9);
    }
    // The loop leaves level 255 at 1 - 1e-9; setting exactly 1 makes the last row read "1 1 0.98
    // 1".
    tables[2][kHostLevels - 1] = 1.0;
    return tables;
}

TEST(KrHostCalFile, WritesADisplayCalFileAndReadsItBack)
{
    if (!KrHostReadsProfiles())
        GTEST_SKIP() << kNoCalFiles;
    // A fresh folder per test; Names() later lists what is in it, so stray temporary files would
    // show.
    KrTempFolder folder;
    const std::string path = folder.Path("display.cal");
    const KrHostTables tables = SomeCurves();
    KrWriteCalFile(path, tables);
    const KrHostTables back = KrReadCalFile(path);
    // An absolute tolerance of 1e-9 means the written text must carry blue's 1e-7 values and
    // nine-digit fractions through unchanged.
    for (int channel = 0; channel < 3; ++channel)
        for (int i = 0; i < kHostLevels; ++i)
            ASSERT_NEAR(back[channel][i], tables[channel][i], 1e-9) << channel << " " << i;

    // What Argyll's dispwin and dispcal write for a display, and its tools look for.
    const Lines lines = SplitLines(KrTempFolder::Read(path));
    // Asserted rather than expected, so lines[0] below is never read from an empty list.
    ASSERT_FALSE(lines.empty());
    // Normalised, so padding after the keyword, as Argyll's own "CAL    " has, would still pass.
    EXPECT_EQ(Normalised(lines[0]), "CAL");
    for (const char* line : {"ORIGINATOR \"KrHost\"", "DEVICE_CLASS \"DISPLAY\"", "COLOR_REP \"RGB\"", "NUMBER_OF_FIELDS 4",
                             "NUMBER_OF_SETS 256", "RGB_I RGB_R RGB_G RGB_B", "BEGIN_DATA", "END_DATA"})
        EXPECT_TRUE(HasLine(lines, line)) << line;
    // These two values change from file to file, so only the key followed by a quoted word is
    // required.
    for (const char* key : {"DESCRIPTOR", "CREATED"})
    {
        bool found = false;
        for (const std::string& line : lines)
            found = found || (Words(line).size() >= 2 && Words(line)[0] == key && Words(line)[1][0] == '"');
        EXPECT_TRUE(found) << key;
    }
    // Level 0 of SomeCurves, written in shortest form; "0.00000" style padding would not match
    // after normalising.
    EXPECT_TRUE(HasLine(lines, "0 0 0.02 0"));
    EXPECT_TRUE(HasLine(lines, "1 1 0.98 1"));
    // Only the written file is left; no temporary file beside it survives a successful write.
    EXPECT_EQ(folder.Names(), std::set<std::string>{"display.cal"});

    // Written again over it: the new curves replace the old.
    KrHostTables flat{};
    // Identity curves, plainly different from SomeCurves, so reading back level 100 shows which
    // write won.
    for (int i = 0; i < kHostLevels; ++i)
        flat[0][i] = flat[1][i] = flat[2][i] = Level(i);
    KrWriteCalFile(path, flat);
    EXPECT_NEAR(KrReadCalFile(path)[0][100], Level(100), 1e-9);
    // Overwriting still leaves a single file.
    EXPECT_EQ(folder.Names(), std::set<std::string>{"display.cal"});
}

TEST(KrHostCalFile, ReadsAnArgyllFileBetweenItsEntries)
{
    if (!KrHostReadsProfiles())
        GTEST_SKIP() << kNoCalFiles;
    KrTempFolder folder;
    // The red, green and blue columns of kFiveRows, one row per channel, at inputs 0, 0.25, 0.5,
    // 0.75 and 1.
    const double entries[3][5] = {{0, 0.0473661, 0.217638, 0.531049, 1},
                                  {0, 0.0824692, 0.287175, 0.595813, 1},
                                  {0, 0.25, 0.5, 0.75, 1}};
    // Argyll's file as it is; with CR LF line ends, a comment and a KEYWORD line as dispcal's have.
    std::string withExtras = ArgyllText(kFiveRows, 5);
    // The comment and the KEYWORD pair go before DEVICE_CLASS, inside the header, where a reader
    // must skip them.
    withExtras.insert(withExtras.find("DEVICE_CLASS"),
                      "# made by hand\nKEYWORD \"VIDEO_LUT_CALIBRATION_POSSIBLE\"\nVIDEO_LUT_CALIBRATION_POSSIBLE \"YES\"\n");
    std::string crlf;
    // Turns every LF into CR LF, so each line of the edited text ends in CR LF.
    for (char c : withExtras)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // Both the plain text and the edited CR LF text must give the same tables; each pass writes
    // over the same path.
    for (const std::string& text : {ArgyllText(kFiveRows, 5), crlf})
    {
        const std::string path = folder.Path("five.cal");
        KrTempFolder::Write(path, text);
        const KrHostTables tables = KrReadCalFile(path);
        for (int channel = 0; channel < 3; ++channel)
            for (int i = 0; i < kHostLevels; ++i)
            {
                const double x = Level(i);
                // Picks one of the four intervals between entries; the min keeps level 255 (x = 1)
                // in interval 3 with t = 1 rather than index 4, which would read past the entries.
                const int segment = std::min(int(x / 0.25), 3);
                const double t = (x - 0.25 * segment) / 0.25;
                // Straight-line interpolation: level 100 has x = 0.392, segment 1 and t = 0.569,
                // so red is 0.0473661 + 0.569 * (0.217638 - 0.0473661), about 0.144.
                const double expected =
                    entries[channel][segment] + t * (entries[channel][segment + 1] - entries[channel][segment]);
                ASSERT_NEAR(tables[channel][i], expected, 1e-9) << channel << " " << i;
            }
    }
}

TEST(KrHostCalFile, NamesTheFileAndTheFaultOfABadOne)
{
    if (!KrHostReadsProfiles())
        GTEST_SKIP() << kNoCalFiles;
    const auto rowsWith = [](int row, const std::string& replacement) {
        std::vector<std::string> rows = kFiveRows;
        rows[size_t(row)] = replacement;
        return rows;
    };
    // The unchanged five-entry file, which the too-large and two-table cases extend.
    const std::string good = ArgyllText(kFiveRows, 5);
    const struct
    {
        const char* what;
        const char* contents; // null: no file
        // The file's whole text, written only when contents is non-null.
        std::string text;
        std::string read;  // "cannot read the calibration file PATH: " comes before
        std::string fault; // "PATH: " comes before
    } cases[] = {
        {"missing", nullptr, "", "No such file or directory", ""},
        {"empty", "", "", "the file is empty", ""},
        {"too large", "", good + std::string(17 << 20, ' '), "larger than 16 MiB, too large for a calibration file", ""},
        {"binary", "", std::string("\x01\x02\x03 not text at all\n", 20),
         "not a CGATS text file (a .cal file starts with a line such as CAL)", ""},
        {"fewer sets", "", ArgyllText(kFiveRows, 6), "line 22: Count mismatch. NUMBER_OF_SETS was 6, found 5", ""},
        {"a stray character", "", ArgyllText(rowsWith(2, "0.5 0.217638 \x01 0.5"), 5),
         "line 18: Unrecognized character: 0x1", ""},
        {"a number misread", "", ArgyllText(rowsWith(1, "0.25 5e-2 0.0824692 0.25"), 5),
         "line 17: 5e-2: Little CMS misreads a number that goes on with a letter or sign after its first digits "
         "(write 5e-1 as 5.0e-1)",
         ""},
        {"two tables", "", good + "NUMBER_OF_FIELDS 4\n", "line 22: NUMBER_OF_FIELDS a second time (a .cal file has one table)",
         ""},
        {"an include", "", ".INCLUDE \"other.cal\"\n" + good, "line 1: .INCLUDE of another file (a .cal file stands alone)",
         ""},
        {"no green", "", ArgyllText({"0 0 0", "1 1 1"}, 2, "RGB_I RGB_R RGB_B"), "", "no RGB_G field"},
        {"one entry", "", ArgyllText({"0 0 0 0"}, 1), "", "1 entry (NUMBER_OF_SETS), at least 2 needed"},
        {"a missing value", "", ArgyllText(rowsWith(4, "1 1 1"), 5), "", "RGB_B of entry 5 is missing"},
        {"a word", "", ArgyllText(rowsWith(3, "0.75 half 0.595813 0.75"), 5), "", "RGB_R of entry 4 is half, not a number"},
        {"not a number", "", ArgyllText(rowsWith(1, "0.25 nan 0.0824692 0.25"), 5), "",
         "RGB_R of entry 2 is nan, not a finite number"},
        {"infinite", "", ArgyllText(rowsWith(1, "0.25 0.0473661 1.0e999 0.25"), 5), "",
         "RGB_G of entry 2 is inf, not a finite number"},
        {"above 1", "", ArgyllText(rowsWith(2, "0.5 0.217638 1.5 0.5"), 5), "", "RGB_G of entry 3 is 1.5, outside 0 to 1"},
        {"negative", "", ArgyllText(rowsWith(1, "0.25 0.0473661 0.0824692 -0.001"), 5), "",
         "RGB_B of entry 2 is -0.001, outside 0 to 1"},
        {"an input above 1", "", ArgyllText(rowsWith(3, "1.75 0.531049 0.595813 0.75"), 5), "",
         "RGB_I of entry 4 is 1.75, outside 0 to 1"},
        {"not from 0", "", ArgyllText(rowsWith(0, "0.1 0 0 0"), 5), "", "RGB_I of entry 1 is 0.1, not 0"},
        {"not to 1", "", ArgyllText(rowsWith(4, "0.9 1 1 1"), 5), "", "RGB_I of entry 5, the last, is 0.9, not 1"},
        {"not rising", "", ArgyllText(rowsWith(2, "0.25 0.217638 0.287175 0.5"), 5), "",
         "RGB_I of entry 3 is 0.25, not above the 0.25 of entry 2 (the inputs must rise)"},
    };
    KrTempFolder folder;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case gets its own file named after it, so the missing case's path never exists.
        const std::string path = folder.Path(std::string(c.what) + ".cal");
        if (c.contents != nullptr)
            KrTempFolder::Write(path, c.text);
        try
        {
            // Must throw; a return falls through to the failure, and an exception of another type
            // ends the test with an error.
            KrReadCalFile(path);
            ADD_FAILURE() << "read";
        }
        catch (const KrHostInputError& error)
        {
            // The expected prefix follows from which field the case set: read faults get "cannot
            // read the calibration file PATH: ", value faults only "PATH: ".
            EXPECT_EQ(std::string(error.what()),
                      c.read.empty() ? path + ": " + c.fault : "cannot read the calibration file " + path + ": " + c.read);
        }
    }
}

TEST(KrHostCalFile, LeavesNothingWhereItCannotWrite)
{
    if (!KrHostReadsProfiles())
        GTEST_SKIP() << kNoCalFiles;
    KrTempFolder folder;
    const KrHostTables tables = SomeCurves();
    // Every failed write must throw KrHostInputError whose message is "cannot write the
    // calibration file PATH: " and the system's or the checker's reason.
    const auto writeFails = [&](const std::string& path, const std::string& why) {
        try
        {
            KrWriteCalFile(path, tables);
            ADD_FAILURE() << "written: " << path;
        }
        catch (const KrHostInputError& error)
        {
            EXPECT_EQ(std::string(error.what()), "cannot write the calibration file " + path + ": " + why);
        }
    };
    // In a folder that is not there: nothing is made.
    writeFails(folder.Path("missing/display.cal"), "No such file or directory");
    // The missing parent is not created, and nothing else appears in the test folder.
    EXPECT_EQ(folder.Names(), std::set<std::string>{});

    // Over a folder: the whole file is written beside it, then cannot take its place, and goes.
    std::filesystem::create_directory(folder.Path("taken.cal"));
    // The target is an existing empty directory, so the write cannot replace it.
    writeFails(folder.Path("taken.cal"), "Is a directory");
    // The directory stays and no file written beside it remains in the folder.
    EXPECT_EQ(folder.Names(), std::set<std::string>{"taken.cal"});
    // Nothing was written into the directory either.
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path("taken.cal")));

    // Tables that are no calibration: the file there stays as it was.
    const std::string path = folder.Path("display.cal");
    // A known old content to compare against once both failing writes are done.
    KrTempFolder::Write(path, "the old file\n");
    KrHostTables bad = tables;
    // Green level 17 set above 1; the message must name the channel, the level and the value.
    bad[1][17] = 1.5;
    try
    {
        KrWriteCalFile(path, bad);
        ADD_FAILURE() << "written";
    }
    catch (const KrHostInputError& error)
    {
        EXPECT_EQ(std::string(error.what()), "cannot write the calibration file " + path +
                                                 ": the green value of level 17 is 1.5, not a number from 0 to 1");
    }
    // NaN is refused too; only the exception type is checked here.
    bad[1][17] = std::nan("");
    EXPECT_THROW(KrWriteCalFile(path, bad), KrHostInputError);
    // After both refusals the old file is byte for byte as before.
    EXPECT_EQ(KrTempFolder::Read(path), "the old file\n");
    // Still only the directory and the old file: no temporary file was left.
    EXPECT_EQ(folder.Names(), (std::set<std::string>{"taken.cal", "display.cal"}));
}

TEST(KrHostCalFile, RefusesCalFilesWhereItReadsNone)
{
    // Runs only in builds without Little CMS, the opposite of the tests above.
    if (KrHostReadsProfiles())
        GTEST_SKIP() << "this build reads .cal files";
    KrTempFolder folder;
    const std::string path = folder.Path("display.cal");
    // A well-formed Argyll file, so the refusal can only come from the build.
    KrTempFolder::Write(path, ArgyllText(kFiveRows, 5));
    // Read and write refusals share this ending after the path.
    const std::string without = ": this KrHost was built without Little CMS";
    try
    {
        KrReadCalFile(path);
        ADD_FAILURE() << "read";
    }
    catch (const KrHostInputError& error)
    {
        EXPECT_EQ(std::string(error.what()), "cannot read the calibration file " + path + without);
    }
    const std::string target = folder.Path("written.cal");
    try
    {
        KrWriteCalFile(target, SomeCurves());
        ADD_FAILURE() << "written";
    }
    catch (const KrHostInputError& error)
    {
        EXPECT_EQ(std::string(error.what()), "cannot write the calibration file " + target + without);
    }
    // The refused write made no written.cal.
    EXPECT_EQ(folder.Names(), std::set<std::string>{"display.cal"});
}
}
