// Saves as other processes meet them: a save killed midway, and a disk that fills up. Both need
// processes of their own (fork), the second a mount namespace with a small disk of its own.
#include "Krio/KrFile.h"

#include "KrCore/KrError.h"

#include "KrTempFolder.h"
#include "KrTestFork.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <fstream>
#include <string>

namespace
{
KrFileSpec SpecOf(const std::string& path)
{
    return KrFileSpec(path.c_str());
}

TEST(KrFileSave, AKilledSaveLeavesTheOldFileWholeAndTheNextSaveRemovesWhatItLeft)
{
    KrTempFolder temp;
    const std::string path = temp.Path("settings.txt");
    const std::string old = "old content\n";
    KrTempFolder::Write(path, old);
    const std::string large(32 << 20, 'x'); // long enough to be caught midway

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool caught = false; // killed while its new file was there
    while (!caught && std::chrono::steady_clock::now() < deadline)
    {
        const pid_t saver = KrForkChild([&] {
            for (;;)
                KrFile::Replace(SpecOf(path), KrString(large.data(), static_cast<int32_t>(large.size()), false));
            return 0;
        });
        while (temp.Names().size() < 2 && std::chrono::steady_clock::now() < deadline)
        {
        }
        kill(saver, SIGKILL);
        EXPECT_EQ(KrWaitChild(saver), -1);
        caught = temp.Names().size() > 1;
    }
    ASSERT_TRUE(caught) << "no save was caught midway";
    const std::string seen = KrTempFolder::Read(path);
    EXPECT_TRUE(seen == old || seen == large) << "a reader sees one whole file, " << seen.size() << " bytes";

    KrFile::Replace(SpecOf(path), "new content");
    EXPECT_EQ(KrTempFolder::Read(path), "new content");
    EXPECT_EQ(temp.Names(), std::set<std::string>{"settings.txt"}) << "the killed save's file is gone";
}

TEST(KrFileSave, AFullDiskLeavesTheOldFileByteForByteAndTheErrorNamesFileAndCause)
{
    KrTempFolder temp;
    const std::string disk = temp.Path("disk");
    std::filesystem::create_directory(disk);
    const std::string report = temp.Path("report.txt");
    const std::string path = disk + "/settings.txt";
    const std::string old(16 << 10, 'o');

    // What happens on the small disk is seen only inside the child: it writes down what it saw.
    const pid_t child = KrForkChild([&] {
        if (!KrMountSmallDisk(disk, "64k"))
            return kKrCannotMount;
        KrTempFolder::Write(path, old);
        std::string raised = "nothing raised";
        try
        {
            KrFile::Replace(SpecOf(path), KrString(std::string(256 << 10, 'n').c_str()));
        }
        catch (const KrError& error)
        {
            raised = std::to_string(error.Code()) + " " + error.Name();
        }
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(disk))
            names.insert(entry.path().filename().string());
        std::ofstream(report) << raised << "\n"
                              << (KrTempFolder::Read(path) == old ? "old file kept" : "old file changed") << "\n"
                              << names.size() << " file(s)\n";
        return 0;
    });
    const int exitCode = KrWaitChild(child);
    if (exitCode == kKrCannotMount)
        GTEST_SKIP() << "no small disk of our own can be mounted here";
    ASSERT_EQ(exitCode, 0);
    EXPECT_EQ(KrTempFolder::Read(report), "17 FileWriteFailed (errno=" + std::to_string(ENOSPC) + "): " + path +
                                              "\nold file kept\n1 file(s)\n");
}
}
