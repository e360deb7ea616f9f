// KrHost --version, as a user runs it. (VeltTester's arguments are tested with its console.)
#include "KrTestProcess.h"

#include <gtest/gtest.h>

namespace {

TEST(KrHostVersion, PrintsTheProjectsVersionAndEnds)
{
    KrProcessLaunch launch;
    launch.program = KR_HOST_PROGRAM;
    launch.arguments = {"--version"};
    const KrProcessResult result = KrRunProcess(launch);
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_EQ(KrWithLfLineEnds(result.output), "KrHost " KR_VERSION "\n");
    EXPECT_EQ(result.errors, "");
}

}  // namespace
