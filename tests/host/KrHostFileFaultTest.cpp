// How KrHost reads a file fault out of a plug-in error's name, and what it tells the user.
#include "KrHostFileFault.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

namespace
{
TEST(KrHostFileFault, FindsTheFileAndTheReasonInAnErrorName)
{
    // The errno digits sit between errno= and ), and the path is everything after the first "): ",
    // even when the path itself contains "): ". Both FileNotOpen and KrFileWriteFailed names are
    // read. An empty, negative or overflowing errno, or a missing or empty path, gives no fault.
    const struct
    {
        const char* name;
        std::optional<KrHostFileFault> fault;
    } cases[] = {
        {"FileNotOpen (for writing, errno=13): MonitorSimulation.txt", KrHostFileFault{true, EACCES, "MonitorSimulation.txt"}},
        {"FileNotOpen (for reading, errno=2): a b/c.txt", KrHostFileFault{false, ENOENT, "a b/c.txt"}},
        {"KrFileWriteFailed (for writing, errno=28): /home/me/x): y.txt", KrHostFileFault{true, ENOSPC, "/home/me/x): y.txt"}},
        {"FileWriteFailed", std::nullopt},
        {"VeltSDK=7", std::nullopt},
        {"FileNotOpen (for writing, errno=): x.txt", std::nullopt},
        {"FileNotOpen (for writing, errno=-1): x.txt", std::nullopt},
        {"FileNotOpen (for writing, errno=13)", std::nullopt},
        {"FileNotOpen (for writing, errno=13): ", std::nullopt},
        {"errno=99999999999999999999): x", std::nullopt},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::optional<KrHostFileFault> found = KrFindFileFault(c.name);
        // ASSERT stops a case where either side is empty before its fields are dereferenced below.
        ASSERT_EQ(found.has_value(), c.fault.has_value());
        if (!found)
            continue;
        EXPECT_EQ(found->writing, c.fault->writing);
        EXPECT_EQ(found->error, c.fault->error);
        EXPECT_EQ(found->path, c.fault->path);
    }
}

TEST(KrHostFileFault, SaysWhatWentWrongAndWhatToDo)
{
    const struct
    {
        KrHostFileFault fault;
        std::string advice;
    } cases[] = {
        {{true, ENOSPC, "/d/MonitorSimulation.txt"}, "free some space on its disk"},
        {{true, EACCES, "state.txt"}, "check that the file and its folder are writable"},
        {{false, EACCES, "state.txt"}, "check that the file is readable"},
        {{true, EIO, "state.txt"}, "check the file and its folder"},
    };
    for (const auto& c : cases)
    {
        // The message is "cannot write" or "cannot read", then the path, then strerror's text,
        // then advice chosen by errno and direction. EACCES gets different advice for writing than
        // for reading, and any errno without its own advice gets the generic line.
        const std::string expected = std::string(c.fault.writing ? "cannot write " : "cannot read ") + c.fault.path +
                                     ": " + std::strerror(c.fault.error) + ": " + c.advice;
        EXPECT_EQ(KrExplainFileFault(c.fault), expected);
    }
}
}
