// The menu loop run in-process, for what a process cannot show: the system turning incompatible
// after the start-up check.
#include "KrTestProcess.h"
#include <gtest/gtest.h>

#include <cstdio>

#include "TesterProcess.h"
#include "VeltTester.h"

namespace {

TEST(VeltTesterMenu, MonitorTypeOfAnIncompatibleSystem)
{
    KrTempFolder folder;
    const KrScopedEnvironment journal("VELTDLL_JOURNAL", folder.Path("journal.txt").c_str());
    const KrScopedEnvironment incompatible("VELTDLL_COMPATIBLE", "0");
    KrTempFolder::Write(folder.Path("stdin.txt"), "50\n\n0\n");
    std::FILE* in = std::fopen(folder.Path("stdin.txt").c_str(), "r");
    std::FILE* out = std::fopen(folder.Path("stdout.txt").c_str(), "w");  // text mode, as stdout is
    ASSERT_TRUE(in && out);
    const int code = RunVeltTesterMenu(in, out, folder.Path() + "/");
    std::fclose(in);
    std::fclose(out);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(KrWithLfLineEnds(KrTempFolder::Read(folder.Path("stdout.txt"))),
              MenuText() + "System is not compatible............\nPress Enter to Continue\n" + MenuText());
    EXPECT_EQ(KrTempFolder::Read(folder.Path("journal.txt")), "CheckCompatibleSystem() -> 0\n");
}

}  // namespace
