// Linux has no debugger channel: debugger output goes to standard error as UTF-8.
#include "KrPlatform/KrPlatform.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
TEST(KrDebugOutput, GoesToStandardErrorAsUtf8UpToTheFirstZero)
{
    ::testing::internal::CaptureStderr();
    KrPlatformDebugOutput(u"caf\u00e9 \u20ac \U0001F600|\xD800|\xDC00|");
    KrPlatformDebugOutput(std::u16string(u"before\0after", 12));
    const std::string written = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(written, "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80|\xef\xbf\xbd|\xef\xbf\xbd|before");
}
}
