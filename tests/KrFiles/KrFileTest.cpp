/*
 * Exercises KrFile on real files in a KrTempFolder made per test: opening in read, write and
 * update modes, reading, writing, seeking, whole-file reads, and the errors raised with errno and
 * the path in their names. The KrFileTest fixture gives a KrFile a name inside the folder and
 * checks the shape of a failed open. The tests then compare what KrFile reports with what
 * KrTempFolder reads straight from disk. KrFileReplaceTest covers KrFile::Replace, which makes its
 * new file beside the target through a platform file creator that tests swap. Its TearDown puts
 * the default creator back, so no swap outlives one test.
 */
#include "Krio/KrFile.h"

#include "../KrCore/KrExpectError.h"
#include "KrPlatform/KrPlatform.h"
#include "KrTempFolder.h"
#include "KrUnwritableFile.h"
#include "KrTestSystem.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace
{
// Builds the string from the pointer and the explicit length, so zero bytes inside a KrString
// survive the conversion; stopping at the first zero would cut "AB\0C" to "AB".
std::string Text(const KrString& text)
{
    return std::string(text.Text(), static_cast<size_t>(text.Length()));
}

// Reads from the file's current position to its end, not from the start: after a seek to 7, "plain
// text\n" gives "ext\n".
std::string ReadRest(KrFile& file)
{
    return Text(file.ReadAll());
}

class KrFileTest : public ::testing::Test
{
protected:
    // A file object on name in the test's folder, not opened.
    void Name(KrFile& file, const std::string& name) { file.SetFileSpec(KrFileSpec(temp.Path(name).c_str())); }

    // Expects the open error: code 12, named after the message, errno and the path.
    void ExpectOpenFails(KrFile& file, int32_t mode, const char* message, int error)
    {
        // The expected name is built from the spec the file holds, after KrFileSpec has normalized
        // the path, and with the same KrString::Format pattern, so errno and the path appear
        // exactly as the error would print them.
        KrFileSpec fileSpec;
        file.GetFileSpec(fileSpec);
        const std::string expected = Text(KrString::Format(message, error, fileSpec.Path().Text()));
        try
        {
            file.Open(mode, false);
            ADD_FAILURE() << "Open " << mode << " raised nothing";
        }
        catch (const KrError& error)
        {
            // Open errors carry code 12 and the formatted name, but no source file or line.
            EXPECT_EQ(error.Code(), 12);
            EXPECT_STREQ(error.Name(), expected.c_str());
            EXPECT_EQ(error.File(), nullptr);
            EXPECT_EQ(error.Line(), 0);
        }
        // A failed open leaves the file closed with mode 0, never in the requested mode.
        EXPECT_EQ(file.Mode(), 0);
    }

    KrTempFolder temp;
};

// Read opens use the reading pattern; write and update opens both use the writing pattern, as the
// failure cases below pair them.
const char kReading[] = "FileNotOpen (for reading, errno=%d): %s";
const char kWriting[] = "FileNotOpen (for writing, errno=%d): %s";

TEST_F(KrFileTest, ModesOnAnExistingFile)
{
    struct Case
    {
        int32_t mode;
        const char* readBack; // what the file holds right after opening
        bool writes;
        const char* after; // the file after writing "AB" at the start
    };
    // Write empties the file on open, and update keeps it and overwrites in place, so "AB" over
    // "hello" gives "ABllo". Read mode refuses the write and leaves "hello".
    const Case cases[] = {
        {KrFileModeRead, "hello", false, "hello"},
        {KrFileModeWrite, "", true, "AB"},
        {KrFileModeUpdate, "hello", true, "ABllo"},
    };
    for (const Case& c : cases)
    {
        // The file is rewritten each round because the write case empties it and the update case
        // changes it.
        KrTempFolder::Write(temp.Path("f.txt"), "hello");
        KrFile file;
        Name(file, "f.txt");
        file.Open(c.mode, false);
        EXPECT_EQ(file.Mode(), c.mode);
        // The write case is not read through KrFile; the disk check below already shows it was
        // emptied.
        if (c.mode != KrFileModeWrite)
        {
            EXPECT_EQ(ReadRest(file), c.readBack) << "mode " << c.mode;
        }
        EXPECT_EQ(KrTempFolder::Read(temp.Path("f.txt")), c.readBack) << "mode " << c.mode;
        file.Seek(0, KrSeekStart);
        if (c.writes)
        {
            file.Write("AB", 2, nullptr);
        }
        else
        {
            // Writing to a file opened for reading raises the write error that names this path.
            EXPECT_TRUE(KrRaisesWriteFailed([&] { file.Write("AB", 2, nullptr); }, temp.Path("f.txt"))) << "mode " << c.mode;
        }
        // Written bytes are in the file before Close.
        EXPECT_EQ(KrTempFolder::Read(temp.Path("f.txt")), c.after) << "mode " << c.mode;
        file.Close();
        EXPECT_EQ(file.Mode(), 0);
    }
}

TEST_F(KrFileTest, UpdateModeCreatesAMissingFileButNeverEmptiesOne)
{
    KrFile file;
    Name(file, "new.txt");
    file.Open(KrFileModeUpdate, true);
    EXPECT_EQ(file.GetLength(), 0);
    file.WriteString("abc");
    file.Seek(0, KrSeekStart);
    EXPECT_EQ(ReadRest(file), "abc");
    file.Close();

    // A file that cannot be opened for update is reported, not emptied, with the C library's
    // own error for it.
    std::filesystem::create_directory(temp.Path("dir.txt"));
    // The expected errno comes from the C library's own fopen in "rb+" mode on the same folder, so
    // the check holds whatever value the platform sets for a folder.
    errno = 0;
    EXPECT_EQ(std::fopen(temp.Path("dir.txt").c_str(), "rb+"), nullptr);
    const int folderError = errno;
    KrFile folder;
    Name(folder, "dir.txt");
    ExpectOpenFails(folder, KrFileModeUpdate, kWriting, folderError);
    // The folder is still there: the failed update neither removed nor replaced it.
    EXPECT_TRUE(std::filesystem::is_directory(temp.Path("dir.txt")));
}

TEST_F(KrFileTest, FailedOpensNameTheErrorAndThePath)
{
    struct Case
    {
        const char* name;
        int32_t mode;
        const char* message;
    };
    const Case cases[] = {
        {"missing.txt", KrFileModeRead, kReading},
        {"no/such/folder.txt", KrFileModeWrite, kWriting},
        {"no/such/folder.txt", KrFileModeUpdate, kWriting},
    };
    for (const Case& c : cases)
    {
        KrFile file;
        Name(file, c.name);
        // A missing file and a missing parent folder both give ENOENT; update mode does not create
        // folders.
        ExpectOpenFails(file, c.mode, c.message, ENOENT);
        char byte;
        // After a failed open the file is still not open, so any read raises KrErrFileNotOpen.
        EXPECT_RAISES(file.Read(&byte, 1, nullptr), KrErrFileNotOpen);
    }
    // None of the failed opens left a file or folder behind.
    EXPECT_EQ(temp.Names().size(), 0u);
}

TEST_F(KrFileTest, OpenWithAnEmptyPathOrAnUnknownMode)
{
    KrFile unnamed;
    // Without a file spec, Open raises KrErrFileInvalidDesc whatever the mode.
    for (int32_t mode : {0, 1, 7})
        EXPECT_RAISES(unnamed.Open(mode, false), KrErrFileInvalidDesc) << "mode " << mode;

    KrFile file;
    Name(file, "f.txt");
    // With a name, these modes raise nothing on Open; the file just stays closed, and reads still
    // raise.
    for (int32_t mode : {0, -1, 4, 7})
    {
        file.Open(mode, false);
        EXPECT_EQ(file.Mode(), 0);
        char byte;
        EXPECT_RAISES(file.Read(&byte, 1, nullptr), KrErrFileNotOpen) << "mode " << mode;
    }
    EXPECT_EQ(temp.Names().size(), 0u);
}

TEST_F(KrFileTest, OpeningAnOpenFileAgainChangesNothing)
{
    KrTempFolder::Write(temp.Path("f.txt"), "keep");
    KrFile file;
    Name(file, "f.txt");
    file.Open(KrFileModeRead, false);
    // A second Open on an open file is ignored: the mode stays read, and the emptying that write
    // mode does never happens.
    file.Open(KrFileModeWrite, false);
    EXPECT_EQ(file.Mode(), KrFileModeRead);
    EXPECT_EQ(ReadRest(file), "keep");
    EXPECT_EQ(KrTempFolder::Read(temp.Path("f.txt")), "keep");
}

TEST_F(KrFileTest, EveryOperationNeedsAnOpenFile)
{
    KrFile file;
    Name(file, "f.txt");
    char buffer[4];
    const std::function<void()> operations[] = {
        [&] { file.Read(buffer, 1, nullptr); },
        [&] { file.Write("x", 1, nullptr); },
        [&] { file.Seek(0, KrSeekStart); },
        [&] { file.Tell(); },
        [&] { file.GetLength(); },
        [&] { file.ReadAll(); },
        [&] { file.WriteString("x"); },
    };
    // Each operation raises KrErrFileNotOpen on a closed file, while IsSeekable answers false and
    // Close does nothing.
    for (const auto& operation : operations)
        EXPECT_RAISES(operation(), KrErrFileNotOpen);
    EXPECT_FALSE(file.IsSeekable());
    file.Close(); // harmless
    EXPECT_EQ(file.Mode(), 0);
}

TEST_F(KrFileTest, BadBuffersAndCountsRaiseBeforeAnyAccess)
{
    KrTempFolder::Write(temp.Path("f.txt"), "data");
    KrFile file;
    Name(file, "f.txt");
    file.Open(KrFileModeUpdate, false);
    char buffer[4];
    int32_t count = 99;
    // Null buffers and negative counts raise KrErrArgErr before the file is touched, so the count
    // stays 99 and the position stays 0.
    EXPECT_RAISES(file.Read(nullptr, 1, &count), KrErrArgErr);
    EXPECT_RAISES(file.Read(buffer, -1, &count), KrErrArgErr);
    EXPECT_RAISES(file.Write(nullptr, 1, &count), KrErrArgErr);
    EXPECT_RAISES(file.Write("x", -5, &count), KrErrArgErr);
    EXPECT_EQ(count, 99);
    EXPECT_EQ(file.Tell(), 0);
}

TEST_F(KrFileTest, ReadAndWriteReportTheirCounts)
{
    KrFile file;
    Name(file, "f.bin");
    file.Open(KrFileModeUpdate, false);
    int32_t written = 0;
    file.Write("0123456789", 10, &written);
    EXPECT_EQ(written, 10);
    file.Seek(6, KrSeekStart);
    char buffer[8] = {};
    int32_t got = 0;
    // Read returns the number of bytes it got and also stores it through the count pointer; from
    // position 6 of a 10-byte file only 4 remain.
    EXPECT_EQ(file.Read(buffer, 8, &got), 4); // fewer at the end
    EXPECT_EQ(got, 4);
    EXPECT_EQ(std::string(buffer, 4), "6789");
    // At the end, Read returns 0 rather than raising, and a null count pointer is allowed.
    EXPECT_EQ(file.Read(buffer, 8, nullptr), 0);
}

TEST_F(KrFileTest, SeekFromEachOrigin)
{
    KrTempFolder::Write(temp.Path("f.txt"), "0123456789");
    KrFile file;
    Name(file, "f.txt");
    file.Open(KrFileModeRead, false);
    EXPECT_TRUE(file.IsSeekable());
    EXPECT_EQ(file.GetLength(), 10);

    struct Case
    {
        int32_t from; // the position before the seek
        int32_t offset;
        int32_t origin;
        int32_t position;
    };
    // From the end, offsets count backwards: 1 back from the end of 10 bytes is 9, and 4 back is
    // 6. From the current position 3, offsets 2 and -1 give 5 and 2. A seek from the start ignores
    // where it was.
    const Case cases[] = {
        {0, 3, KrSeekStart, 3},  {5, 0, KrSeekStart, 0},   {2, 0, KrSeekFromEnd, 10}, {2, 1, KrSeekFromEnd, 9},
        {0, 4, KrSeekFromEnd, 6}, {3, 2, KrSeekCurrent, 5}, {3, -1, KrSeekCurrent, 2}, {7, 0, KrSeekCurrent, 7},
    };
    for (const Case& c : cases)
    {
        file.Seek(c.from, KrSeekStart);
        file.Seek(c.offset, c.origin);
        EXPECT_EQ(file.Tell(), c.position) << c.offset << " from origin " << c.origin;
        EXPECT_EQ(file.GetLength(), 10);
        EXPECT_EQ(file.Tell(), c.position); // GetLength goes back to where it was
    }
    file.Seek(1, KrSeekFromEnd);
    EXPECT_EQ(ReadRest(file), "9");

    file.Seek(4, KrSeekStart);
    // An unknown origin raises KrErrArgErr. A position before the start, such as -1, or 11 back
    // from a 10-byte end, raises KrErrFileSeekFailed. Neither moves the position from 4.
    EXPECT_RAISES(file.Seek(0, 3), KrErrArgErr);
    EXPECT_RAISES(file.Seek(-1, KrSeekStart), KrErrFileSeekFailed);
    EXPECT_RAISES(file.Seek(11, KrSeekFromEnd), KrErrFileSeekFailed);
    EXPECT_EQ(file.Tell(), 4);
}

TEST_F(KrFileTest, PositionsBeyondTwoGibibytesRaiseInsteadOfWrapping)
{
    std::ofstream(temp.Path("big.bin")).close();
    // 3 << 30 is 3 GiB, above INT32_MAX (one byte under 2 GiB), so the length cannot be returned
    // as an int32_t.
    std::filesystem::resize_file(temp.Path("big.bin"), 3ull << 30); // sparse: no disk used
    KrFile file;
    Name(file, "big.bin");
    file.Open(KrFileModeRead, false);
    EXPECT_RAISES(file.GetLength(), KrErrFileLengthFailed);
    EXPECT_RAISES(file.ReadAll(), KrErrFileLengthFailed);
    // A seek from the end needs the length, so it raises the length error too.
    EXPECT_RAISES(file.Seek(0, KrSeekFromEnd), KrErrFileLengthFailed);
    // INT32_MAX itself is still a valid position; one byte further, Tell can no longer report it
    // and raises KrErrFilePosFailed.
    file.Seek(INT32_MAX, KrSeekStart);
    EXPECT_EQ(file.Tell(), INT32_MAX);
    file.Seek(1, KrSeekCurrent);
    EXPECT_RAISES(file.Tell(), KrErrFilePosFailed);
}

TEST_F(KrFileTest, ReadAllIsRawOnlyWhenAZeroByteIsPresent)
{
    // The raw flag depends on a zero byte alone: even a file of one zero byte is raw, and plain
    // text is not.
    const std::pair<std::string, bool> cases[] = {
        {std::string("AB\0C", 4), true},
        {"plain text\n", false},
        {std::string("\0", 1), true},
    };
    for (const auto& c : cases)
    {
        KrTempFolder::Write(temp.Path("f.bin"), c.first);
        KrFile file;
        Name(file, "f.bin");
        file.Open(KrFileModeRead, false);
        const KrString all = file.ReadAll();
        EXPECT_EQ(all.IsRaw(), c.second);
        EXPECT_EQ(Text(all), c.first);
        // ReadAll leaves the position at the end, so a second ReadAll returns an empty string.
        EXPECT_EQ(file.Tell(), static_cast<int32_t>(c.first.size()));
        EXPECT_TRUE(file.ReadAll().IsEmpty());
    }

    KrTempFolder::Write(temp.Path("f.bin"), "plain text\n");
    KrFile file;
    Name(file, "f.bin");
    file.Open(KrFileModeRead, false);
    file.Seek(7, KrSeekStart);
    EXPECT_EQ(ReadRest(file), "ext\n");
    // A position past the end gives an empty result, not an error.
    file.Seek(20, KrSeekStart); // beyond the end
    EXPECT_TRUE(file.ReadAll().IsEmpty());
}

TEST_F(KrFileTest, DescribeAndTheFileSpecification)
{
    KrFile file;
    // The backslash comes back as a slash, and Describe gives the label, a tab and the path. A
    // spec made from a path alone has the type "TEXT".
    file.SetFileSpec(KrFileSpec("data\\x.txt"));
    EXPECT_EQ(Text(file.Describe()), "KrFile\tdata/x.txt");
    KrFileSpec copy;
    file.GetFileSpec(copy);
    EXPECT_EQ(Text(copy.Path()), "data/x.txt");
    EXPECT_EQ(copy.Type(), KrFourCharCode("TEXT"));
    EXPECT_STREQ(file.ClassName(), "KrObject");
}

TEST_F(KrFileTest, ANewSpecificationLeavesTheOpenFileAlone)
{
    KrFile file;
    Name(file, "first.txt");
    file.Open(KrFileModeWrite, false);
    // Naming a new spec while open changes what Describe shows but not the open stream: the write
    // goes to first.txt, and second.txt is never created.
    Name(file, "second.txt");
    EXPECT_EQ(Text(file.Describe()), "KrFile\t" + temp.Path("second.txt"));
    file.WriteString("to the first");
    file.Close();
    EXPECT_EQ(KrTempFolder::Read(temp.Path("first.txt")), "to the first");
    EXPECT_EQ(temp.Names(), std::set<std::string>{"first.txt"});
}

TEST_F(KrFileTest, PathsWithCharactersBeyondAsciiOpen)
{
    // The folder and file names hold non-ASCII UTF-8 bytes; u8path makes std::filesystem read them
    // as UTF-8, so this folder is the one KrFile must then open.
    const std::string folder = temp.Path("Kalibrierung-\xC3\xA4\xE2\x82\xAC");
    std::filesystem::create_directory(std::filesystem::u8path(folder));
    KrFile file;
    file.SetFileSpec(KrFileSpec((folder + "/Einstellung-\xC3\xB6.txt").c_str()));
    file.Open(KrFileModeWrite, false);
    file.WriteString("gespeichert");
    file.Close();
    EXPECT_EQ(KrTempFolder::Read(folder + "/Einstellung-\xC3\xB6.txt"), "gespeichert");
    file.Open(KrFileModeRead, false);
    EXPECT_EQ(ReadRest(file), "gespeichert");
}

// Where the system limits path lengths, a longer path is refused with its whole name, never cut.
TEST_F(KrFileTest, ALongPathOpensWholeOrIsRefusedWithItsName)
{
    std::string folder = temp.Path();
    // Segments of 41 characters, a slash and 40 letters, are added until the folder path is at
    // least 300 characters long.
    while (folder.size() < 300)
        folder += "/" + std::string(40, 'd');
    std::error_code notMade; // where paths are limited, the folders cannot be made either
    // The error_code form keeps the test running where the folders cannot be made; Open then
    // fails, and the catch branch checks the message.
    std::filesystem::create_directories(std::filesystem::u8path(folder), notMade);
    const std::string path = folder + "/long.txt";
    KrFile file;
    file.SetFileSpec(KrFileSpec(path.c_str()));
    try
    {
        file.Open(KrFileModeWrite, false);
        file.WriteString("whole");
        file.Close();
        EXPECT_EQ(KrTempFolder::Read(path), "whole");
    }
    catch (const KrError& error)
    {
        EXPECT_EQ(error.Code(), 12);
        const std::string name = error.Name();
        EXPECT_EQ(name.rfind("FileNotOpen (for writing, errno="), 0u) << name;
        // The message ends with the whole path, so the path was not shortened.
        EXPECT_EQ(name.substr(name.size() - path.size()), path);
    }
}

TEST_F(KrFileTest, AWriteThatDoesNotReachTheDiskRaises)
{
    // Writes to /dev/full fail with ENOSPC, which gives a full disk without filling one.
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    KrFile file;
    file.SetFileSpec(KrFileSpec("/dev/full"));
    file.Open(KrFileModeWrite, false);
    int32_t written = 0;
    // Even a short write raises at the Write call itself, with ENOSPC and the path, rather than
    // being left for Close.
    EXPECT_TRUE(KrRaisesWriteFailed([&] { file.Write("buffered", 8, &written); }, "/dev/full", ENOSPC));
    EXPECT_TRUE(KrRaisesWriteFailed([&] { file.WriteString("more"); }, "/dev/full", ENOSPC));
}

// Replace, with the new file made beside the target by a creator that tests can swap.
class KrFileReplaceTest : public KrFileTest
{
protected:
    // The default creator is put back after every test, so a swapped one never reaches later
    // tests.
    void TearDown() override { KrPlatformSetFileCreator(nullptr); }

    KrFileSpec Target() const { return KrFileSpec(temp.Path("settings.txt").c_str()); }

    // Expects Replace of the target to be refused with code 12, named after error and the path.
    void ExpectReplaceRefused(int error) const
    {
        try
        {
            KrFile::Replace(Target(), "new content");
            ADD_FAILURE() << "nothing raised";
        }
        catch (const KrError& raised)
        {
            EXPECT_EQ(raised.Code(), 12);
            EXPECT_EQ(raised.Name(), "FileNotOpen (for writing, errno=" + std::to_string(error) + "): " +
                                         temp.Path("settings.txt"));
        }
    }
};

TEST_F(KrFileReplaceTest, ReplacesTheWholeFileAndKeepsItsPermissions)
{
    // Owner read and write plus group read, set only where KrFilePermissionBitsExist says the
    // platform has such bits.
    const auto kPermissions =
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write | std::filesystem::perms::group_read;
    KrTempFolder::Write(temp.Path("settings.txt"), "a much longer old content");
    if (KrFilePermissionBitsExist())
        std::filesystem::permissions(temp.Path("settings.txt"), kPermissions);
    // Nine bytes with a zero inside are passed as raw; afterwards the file holds exactly these
    // bytes, with nothing left of the longer old content.
    KrFile::Replace(Target(), KrString("new\0bytes", 9, true));
    EXPECT_EQ(KrTempFolder::Read(temp.Path("settings.txt")), std::string("new\0bytes", 9));
    if (KrFilePermissionBitsExist())
    {
        EXPECT_EQ(std::filesystem::status(temp.Path("settings.txt")).permissions() & std::filesystem::perms::all,
                  kPermissions);
    }
    // Only the target remains, so no new file was left beside it.
    EXPECT_EQ(temp.Names(), std::set<std::string>{"settings.txt"});

    // A missing target is created, and empty content gives an empty file.
    KrFile::Replace(KrFileSpec(temp.Path("fresh.txt").c_str()), "");
    EXPECT_EQ(KrTempFolder::Read(temp.Path("fresh.txt")), "");
    // An empty spec raises KrErrFileInvalidDesc.
    EXPECT_RAISES(KrFile::Replace(KrFileSpec(), "x"), KrErrFileInvalidDesc);
}

// A creator that makes no file and sets errno to ENOSPC; Replace reads errno for its message, so
// errno must be set before returning null.
std::FILE* CreateNothing(const std::string&, std::string&)
{
    errno = ENOSPC;
    return nullptr;
}

TEST_F(KrFileReplaceTest, AFailedReplaceLeavesTheOldFileByteForByte)
{
    const std::string old("old\r\ncontent\0kept", 17);
    KrTempFolder::Write(temp.Path("settings.txt"), old);

    // KrCreateUnwritableFile makes the new file but hands it back opened read-only, so the write
    // into it fails after creation.
    KrPlatformSetFileCreator(KrCreateUnwritableFile);
    EXPECT_TRUE(KrRaisesWriteFailed([&] { KrFile::Replace(Target(), "new content"); }, temp.Path("settings.txt")))
        << "the error names the file replaced, not the new one";
    EXPECT_EQ(KrTempFolder::Read(temp.Path("settings.txt")), old);
    EXPECT_EQ(temp.Names(), std::set<std::string>{"settings.txt"}); // the new file is gone

    KrPlatformSetFileCreator(CreateNothing);
    // A creator that makes nothing is reported as a failed open for writing with its errno,
    // ENOSPC.
    ExpectReplaceRefused(ENOSPC);
    EXPECT_EQ(KrTempFolder::Read(temp.Path("settings.txt")), old);
}

TEST_F(KrFileReplaceTest, ATargetThatCannotBeReplacedIsReportedAndNothingIsLeftBehind)
{
    // The target is a folder with a file inside, which Replace cannot put a file in place of.
    std::filesystem::create_directory(temp.Path("settings.txt"));
    KrTempFolder::Write(temp.Path("settings.txt/inside"), "x");
    try
    {
        KrFile::Replace(Target(), "new content");
        ADD_FAILURE() << "nothing raised";
    }
    catch (const KrError& error)
    {
        EXPECT_EQ(error.Code(), 12);
        // The errno for a folder differs between systems, so only the start of the name is
        // checked.
        EXPECT_EQ(std::string(error.Name()).rfind("FileNotOpen (for writing, errno=", 0), 0u) << error.Name();
    }
    // The folder and its file are untouched, and no new file was left beside them.
    EXPECT_EQ(temp.Names(), std::set<std::string>{"settings.txt"});
    EXPECT_EQ(KrTempFolder::Read(temp.Path("settings.txt/inside")), "x");
}

TEST_F(KrFileReplaceTest, ASymbolicLinkStaysAndTheFileItNamesIsReplaced)
{
    std::filesystem::create_directory(temp.Path("real"));
    KrTempFolder::Write(temp.Path("real/settings.txt"), "old content");
    const auto kPermissions = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
    if (KrFilePermissionBitsExist())
        std::filesystem::permissions(temp.Path("real/settings.txt"), kPermissions);
    std::error_code error;
    // The link's relative target is resolved against the link's own folder; where links cannot be
    // made, the test is skipped.
    std::filesystem::create_symlink("real/settings.txt", std::filesystem::u8path(temp.Path("settings.txt")), error);
    if (error)
        GTEST_SKIP() << "no symbolic links here: " << error.message();

    // Replace writes through the link: the link stays a link, and the file it names gets the new
    // content and keeps its permissions.
    KrFile::Replace(Target(), "new content");
    EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::u8path(temp.Path("settings.txt"))));
    EXPECT_EQ(KrTempFolder::Read(temp.Path("real/settings.txt")), "new content");
    if (KrFilePermissionBitsExist())
    {
        EXPECT_EQ(std::filesystem::status(temp.Path("real/settings.txt")).permissions() & std::filesystem::perms::all,
                  kPermissions);
    }
    EXPECT_EQ(temp.Names(), (std::set<std::string>{"real", "settings.txt"}));
    // The folder of the named file holds only that file, so no temporary file was left there.
    std::set<std::string> beside;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::u8path(temp.Path("real"))))
        beside.insert(entry.path().filename().u8string());
    EXPECT_EQ(beside, std::set<std::string>{"settings.txt"}) << "no temporary file beside the file the link names";
}

TEST_F(KrFileReplaceTest, AFileNobodyMayWriteIsRefusedAndLeftAsItIs)
{
    KrTempFolder::Write(temp.Path("settings.txt"), "kept");
    using std::filesystem::perms;
    // All write bits are removed, so even the owner may not write.
    std::filesystem::permissions(temp.Path("settings.txt"), perms::owner_write | perms::group_write | perms::others_write,
                                 std::filesystem::perm_options::remove);
    // Replace refuses with EACCES rather than writing.
    ExpectReplaceRefused(EACCES);
    // Owner write is given back after the check; the content read next shows the refused Replace
    // left the file as it was.
    std::filesystem::permissions(temp.Path("settings.txt"), perms::owner_write, std::filesystem::perm_options::add);
    EXPECT_EQ(KrTempFolder::Read(temp.Path("settings.txt")), "kept");
    EXPECT_EQ(temp.Names(), std::set<std::string>{"settings.txt"});
}
}
