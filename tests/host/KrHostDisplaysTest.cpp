// The displays KrHost lists and the ramps it reads, on a private Xvfb; the names it reads from
// EDIDs; the monitors it finds over DDC/CI.
#include "KrHostDisplays.h"
#include "KrHostEdid.h"
#include "KrHostRamp.h"
#include "KrTempFolder.h"
#include "XvfbOutputTest.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
using Edid = std::vector<unsigned char>;
using Ramp = std::vector<unsigned short>;

// A display descriptor: 00 00 00 tag 00, then 13 bytes of text.
struct Descriptor
{
    unsigned char tag;
    std::string text; // written as given, at most 13 bytes
};

// A 128-byte EDID base block with the maker id, serial number and display descriptors given, the
// rest of the descriptors zero, and a valid checksum.
Edid MakeEdid(const std::string& maker, std::uint32_t serialNumber, const std::vector<Descriptor>& descriptors)
{
    Edid edid(128, 0);
    // Bytes 0 and 7 stay 0 and bytes 1 to 6 become 0xFF, which is the fixed EDID header 00 FF FF
    // FF FF FF FF 00.
    for (int i = 1; i < 7; ++i)
        edid[i] = 0xFF;
    // Packs the three letters at five bits each, with A as 1, into bytes 8 and 9, high byte first.
    // "DEL" is 4 << 10 | 5 << 5 | 12 = 0x10AC, so byte 8 is 0x10 and byte 9 is 0xAC. The maker
    // needs at least three capital letters.
    const unsigned id = unsigned(maker[0] - 'A' + 1) << 10 | unsigned(maker[1] - 'A' + 1) << 5 | unsigned(maker[2] - 'A' + 1);
    edid[8] = static_cast<unsigned char>(id >> 8);
    edid[9] = static_cast<unsigned char>(id & 0xFF);
    // Writes the serial number low byte first into bytes 12 to 15, so 0x01020304 becomes 04 03 02
    // 01.
    for (int i = 0; i < 4; ++i)
        edid[12 + i] = static_cast<unsigned char>(serialNumber >> 8 * i & 0xFF);
    edid[18] = 1; // EDID 1.4
    edid[19] = 4;
    for (std::size_t d = 0; d < descriptors.size(); ++d)
    {
        // Descriptors start at byte 54 and take 18 bytes each, so four fit in bytes 54 to 125.
        // Bytes 0 to 2 and 4 stay zero, which marks the slot as a display descriptor rather than a
        // timing with a pixel clock.
        unsigned char* descriptor = edid.data() + 54 + 18 * d;
        descriptor[3] = descriptors[d].tag;
        std::copy(descriptors[d].text.begin(), descriptors[d].text.end(), descriptor + 5);
    }
    // Makes all 128 bytes add up to 0 modulo 256. If the sum is 0x1234, its low byte is 0x34, so
    // byte 127 is 0xCC, and 0x34 + 0xCC = 0x100.
    unsigned sum = 0;
    for (int i = 0; i < 127; ++i)
        sum += edid[i];
    edid[127] = static_cast<unsigned char>(-sum & 0xFF);
    return edid;
}

// ---------------------------------------------------------------------------------------------
// Names read from an EDID.

struct EdidCase
{
    const char* name;
    Edid edid;
    KrEdidNames expected;
};

TEST(KrReadEdidNames, ReadsMakerModelAndSerial)
{
    // The serial descriptor comes before the name here, and the serial number 0x01020304 is also
    // set. The expected names show that descriptor order does not matter and that serial text
    // outranks the number.
    const Edid full = MakeEdid("DEL", 0x01020304, {{0xFF, "CN0ABC123\n   "}, {0xFC, "U2720Q\n      "}});
    // These edits come after MakeEdid and leave the checksum stale. The expected names are read
    // all the same, so the reader does not reject a block for a bad checksum.
    Edid detailedTiming = MakeEdid("VLT", 7, {{0xFC, "Not a name\n  "}});
    detailedTiming[54] = 0x3A; // a pixel clock: the block is a timing, not a descriptor
    Edid oddBytes = MakeEdid("ABC", 0, {{0xFC, "Tab\there\n    "}});
    // Byte 60 is the second text byte, the "a" of "Tab". Both it and the tab come out as '?',
    // giving "T?b?here".
    oddBytes[54 + 5 + 1] = 0xE9;
    Edid badMaker = MakeEdid("ABC", 5, {});
    // "ABC" packs to 0x0443, so byte 8 is 0x04. Zeroing it leaves 0x0043, whose first letter is 0,
    // outside 1 to 26. The maker comes back empty while serial number 5 is still read.
    badMaker[8] = 0x00; // first letter 0
    Edid notAnEdid = full;
    // Only byte 0 differs from the full EDID, yet the broken header alone makes every name come
    // back empty.
    notAnEdid[0] = 0x01;
    Edid garbage(128);
    for (std::size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<unsigned char>(i * 37 + 11);

    // The serial 4000000000 still fits 32 bits and prints in decimal. A serial number of 0 gives
    // no serial. Blanks and NULs around a name are trimmed. 127 bytes are too short to be a block.
    const std::vector<EdidCase> cases = {
        {"name and serial text, either order", full, {"DEL", "U2720Q", "CN0ABC123"}},
        {"serial text wins over the number", MakeEdid("VLT", 99, {{0xFC, "Alder 27\n    "}, {0xFF, "A-77\n        "}}),
         {"VLT", "Alder 27", "A-77"}},
        {"no descriptors: the serial number", MakeEdid("VLT", 4000000000u, {}), {"VLT", "", "4000000000"}},
        {"no descriptors, serial number 0", MakeEdid("ZZZ", 0, {}), {"ZZZ", "", ""}},
        {"thirteen letters without newline", MakeEdid("AAA", 0, {{0xFC, "ABCDEFGHIJKLM"}}), {"AAA", "ABCDEFGHIJKLM", ""}},
        {"padded with NULs and blanks", MakeEdid("AAA", 0, {{0xFC, "  Wide "}}), {"AAA", "Wide", ""}},
        {"blank name", MakeEdid("AAA", 0, {{0xFC, "\n            "}}), {"AAA", "", ""}},
        {"other descriptors only", MakeEdid("AAA", 12, {{0xFD, "range"}, {0xFE, "text"}}), {"AAA", "", "12"}},
        {"a timing block with the tag byte is no name", detailedTiming, {"VLT", "", "7"}},
        {"bytes outside printable ASCII", oddBytes, {"ABC", "T?b?here", ""}},
        {"maker letter out of range", badMaker, {"", "", "5"}},
        {"no EDID header", notAnEdid, {"", "", ""}},
        {"garbage", garbage, {"", "", ""}},
        {"shorter than a block", Edid(full.begin(), full.begin() + 127), {"", "", ""}},
        {"empty", {}, {"", "", ""}},
    };
    for (const EdidCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const KrEdidNames names = KrReadEdidNames(c.edid);
        EXPECT_EQ(names.maker, c.expected.maker);
        EXPECT_EQ(names.model, c.expected.model);
        EXPECT_EQ(names.serial, c.expected.serial);
    }
}

// ---------------------------------------------------------------------------------------------
// Ramps seen at the 256 levels.

struct RampCase
{
    const char* name;
    Ramp ramp;
    std::vector<std::pair<int, double>> expected; // level, value times 65535
};

TEST(KrRampLevels, ReadsTheRampByStraightLinesBetweenEntries)
{
    // Entry i is i * 257, so level 128 is 32896 and level 255 is the full 65535.
    Ramp identity(256);
    for (int i = 0; i < 256; ++i)
        identity[i] = static_cast<unsigned short>(i * 257);
    // Entries alternate between 0 and 65535, so a level's value shows directly how far it lies
    // past the even entry below it.
    Ramp zigzag(1024);
    for (int j = 0; j < 1024; ++j)
        zigzag[j] = j % 2 ? 65535 : 0;
    // Rises by 16 per entry, so the last entry, which level 255 reads, is 4095 * 16 = 65520.
    Ramp rising(4096);
    for (int j = 0; j < 4096; ++j)
        rising[j] = static_cast<unsigned short>(j * 16);

    // In the two-entry ramp, level 51 lies 51/255 = 0.2 of the way, giving 1000 + 0.2 * 1020 =
    // 1204. With 16 entries, level i lies at entry i / 17, so level 8 is 8/17 of the way from 0 to
    // 100.
    const std::vector<RampCase> cases = {
        {"256 entries are the levels", identity, {{0, 0}, {1, 257}, {128, 32896}, {255, 65535}}},
        // Level i sits at i * 1023 / 255 = 4.0118 i: level 1 is 0.0118 of the way from entry 4 (0)
        // to entry 5 (65535), level 2 is 0.0235 from entry 8 to 9.
        {"1024 entries", zigzag, {{0, 0}, {1, 65535 * 3.0 / 255}, {2, 65535 * 6.0 / 255}, {255, 65535}}},
        // Two entries: a straight line from the first to the last.
        {"2 entries", {1000, 2020}, {{0, 1000}, {51, 1204}, {255, 2020}}},
        // 4096 entries: level i at i * 4095 / 255 = 16.0588 i, on a ramp rising by 16 per entry.
        {"4096 entries", rising, {{0, 0}, {1, 16 * 4095.0 / 255}, {255, 65520}}},
        // 16 entries fall on every 17th level; between them a straight line.
        {"16 entries", {0, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100, 1200, 1300, 1400, 1500},
         {{17, 100}, {8, 800.0 / 17}, {255, 1500}}},
    };
    for (const RampCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // KrRampLevels gives one value per level, scaled to 0 to 1, hence the division by 65535 in
        // the check.
        const std::array<double, kHostLevels> levels = KrRampLevels(c.ramp);
        for (const auto& [level, value] : c.expected)
            EXPECT_NEAR(levels[level], value / 65535, 1e-12) << "level " << level;
    }
}

// ---------------------------------------------------------------------------------------------
// The X server's displays.

class DisplaysOnXvfb : public XvfbOutputTest
{
protected:
    // The one display the list should hold.
    static KrHostDisplay OnlyDisplay()
    {
        // Fails the test unless exactly one display is listed, printing the reason given. When the
        // list is empty it returns a default display so the caller can go on.
        std::string problem;
        const std::vector<KrHostDisplay> displays = KrListDisplays(&problem);
        EXPECT_EQ(displays.size(), 1u) << problem;
        return displays.empty() ? KrHostDisplay{} : displays.front();
    }
};

TEST_F(DisplaysOnXvfb, ListsTheOutputWithItsRampSizeAndNoEdid)
{
    EXPECT_TRUE(KrHostReadsDisplays());
    const KrHostDisplay display = OnlyDisplay();
    EXPECT_EQ(display.index, 0);
    EXPECT_EQ(display.output, outputName_);
    EXPECT_FALSE(display.primary);
    // The ramp size must match what the fixture reads from the server. Without an EDID, the maker,
    // model and serial stay empty.
    EXPECT_EQ(display.rampSize, RampSize());
    EXPECT_GE(display.rampSize, 2);
    EXPECT_TRUE(display.edid.empty());
    EXPECT_EQ(display.maker, "");
    EXPECT_EQ(display.model, "");
    EXPECT_EQ(display.serial, "");
}

TEST_F(DisplaysOnXvfb, ReadsTheOutputsEdidAndPrimary)
{
    // 0x00BC614E is 12345678. With no 0xFF descriptor, the serial comes from this number.
    const Edid monitor = MakeEdid("VLT", 0x00BC614E, {{0xFC, "Birch 24\n    "}});
    Edid withExtension = monitor;
    // Appends a 128-byte extension block of 0x5A bytes; the display must report the base block
    // only.
    withExtension.resize(256, 0x5A);
    ShowEdid(withExtension);
    MakePrimary(true);
    const KrHostDisplay display = OnlyDisplay();
    EXPECT_EQ(display.edid, monitor) << "the first block only";
    EXPECT_EQ(display.maker, "VLT");
    EXPECT_EQ(display.model, "Birch 24");
    EXPECT_EQ(display.serial, "12345678");
    EXPECT_TRUE(display.primary);
    EXPECT_EQ(display.index, 0);
}

TEST_F(DisplaysOnXvfb, ReadsTheRampAtTheLevelsExactly)
{
    const int size = RampSize();
    // With 256 entries, each ramp entry is one level, so the tables read back must equal the
    // written values exactly rather than within a tolerance.
    ASSERT_EQ(size, kHostLevels) << "Xvfb's gamma ramp size";
    Ramps written{Ramp(size), Ramp(size), Ramp(size)};
    for (int i = 0; i < size; ++i)
    {
        // Squares reach 255 * 255 = 65025, which is still within 16 bits. Green falls from 65535
        // to 0, and blue flips between 1 and 65535 at every level.
        written.red[i] = static_cast<unsigned short>(i * i);
        written.green[i] = static_cast<unsigned short>(65535 - i * 257);
        written.blue[i] = static_cast<unsigned short>(i % 2 ? 65535 : 1);
    }
    WriteRamps(written);
    KrHostTables tables{};
    std::string problem;
    ASSERT_TRUE(KrReadDisplayRamp(OnlyDisplay(), &tables, &problem)) << problem;
    // Tables are indexed red, green, blue, matching these pointers. ASSERT_EQ stops at the first
    // mismatch.
    const Ramp* const channels[3] = {&written.red, &written.green, &written.blue};
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < kHostLevels; ++i)
            ASSERT_EQ(tables[c][i], (*channels[c])[i] / 65535.0) << "channel " << c << ", level " << i;
}

TEST_F(DisplaysOnXvfb, RefusesTheRampOfAnOutputThatIsNotDriven)
{
    KrHostDisplay gone = OnlyDisplay();
    gone.output = "HDMI-9";
    KrHostTables tables{};
    std::string problem;
    EXPECT_FALSE(KrReadDisplayRamp(gone, &tables, &problem));
    EXPECT_NE(problem.find("HDMI-9"), std::string::npos) << problem;
}

int gCallersErrors = 0;
// Counts the X errors that reach the caller's handler; Xlib ignores the returned value.
int CallersHandler(Display*, XErrorEvent*)
{
    ++gCallersErrors;
    return 0;
}

// Reading catches X errors with a handler of its own; the caller's is back in place afterwards.
TEST_F(DisplaysOnXvfb, PutsTheCallersErrorHandlerBack)
{
    // XSetErrorHandler returns the handler it replaces. Setting CallersHandler again after each
    // call shows which handler was in place, and the last call restores the original.
    const XErrorHandler original = XSetErrorHandler(CallersHandler);
    std::string problem;
    const KrHostDisplay display = OnlyDisplay();
    EXPECT_EQ(XSetErrorHandler(CallersHandler), CallersHandler) << "after listing";
    KrHostTables tables{};
    KrReadDisplayRamp(display, &tables, &problem);
    EXPECT_EQ(XSetErrorHandler(original), CallersHandler) << "after reading a ramp";
    // No X error from listing or reading may reach the caller's handler.
    EXPECT_EQ(gCallersErrors, 0);
}

// With DISPLAY as it is: the list is empty, no ramp can be read, and one line says why.
void ExpectNothingReadable(const std::string& problemHas)
{
    std::string problem;
    EXPECT_TRUE(KrListDisplays(&problem).empty());
    EXPECT_NE(problem.find(problemHas), std::string::npos) << problem;
    EXPECT_EQ(problem.find('\n'), std::string::npos) << problem;

    KrHostDisplay screen;
    screen.output = "screen";
    KrHostTables tables{};
    problem.clear();
    EXPECT_FALSE(KrReadDisplayRamp(screen, &tables, &problem));
    EXPECT_NE(problem.find(problemHas), std::string::npos) << problem;
}

TEST(KrListDisplays, IsEmptyAndSaysWhyWithoutAServer)
{
    // Nothing listens on display 987.
    for (const char* display : {":987", static_cast<const char*>(nullptr)})
    {
        SCOPED_TRACE(display ? display : "DISPLAY unset");
        const KrScopedEnvironment variable("DISPLAY", display);
        ExpectNothingReadable("no X server");
    }
}

TEST(KrListDisplays, IsEmptyAndSaysWhyWhereTheServerLacksRandr)
{
    XvfbServer server;
    std::string why;
    // The X server option -extension RANDR turns RandR off. If Xvfb cannot start, the test is
    // skipped.
    if (!server.Start(&why, {"-extension", "RANDR"}))
        GTEST_SKIP() << "Xvfb is missing: " << why;
    const KrScopedEnvironment variable("DISPLAY", server.Display().c_str());
    ExpectNothingReadable("RandR 1.3");
}

// ---------------------------------------------------------------------------------------------
// Monitors over DDC/CI.

bool AnyAccessibleI2cDevice()
{
    std::error_code error;
    // Passing an error code makes an unreadable /dev yield no entries instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator("/dev", error))
        if (entry.path().filename().string().rfind("i2c-", 0) == 0 && access(entry.path().c_str(), R_OK | W_OK) == 0)
            return true;
    return false;
}

TEST(KrListDdcEdids, AnswersFalseAndSaysWhyWithoutI2cAccess)
{
    if (AnyAccessibleI2cDevice())
        GTEST_SKIP() << "this machine has accessible /dev/i2c-* devices; the answer depends on its monitors";
    // Starts with one entry so the test shows that a failing call empties the list.
    std::vector<std::vector<unsigned char>> edids = {Edid(128, 1)};
    std::string problem;
    EXPECT_FALSE(KrListDdcEdids(&edids, &problem));
    EXPECT_TRUE(edids.empty());
    EXPECT_NE(problem.find("/dev/i2c-"), std::string::npos) << problem;
    EXPECT_EQ(problem.find('\n'), std::string::npos) << problem;
}
}
