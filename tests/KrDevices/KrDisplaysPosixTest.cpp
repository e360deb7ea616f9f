// Displays on Linux come from the X server that DISPLAY names.
#include "KrTempFolder.h"
#include "KrPlatform/KrPlatform.h"

#include <gtest/gtest.h>

namespace
{
// Without an X server there is nothing to enumerate, and that is no failure.
TEST(KrPlatformDisplays, AreNoneWithoutAnXServer)
{
    const char* unreachable[] = {nullptr, ":97"};
    for (const char* display : unreachable)
    {
        SCOPED_TRACE(display != nullptr ? display : "DISPLAY unset");
        KrScopedEnvironment environment("DISPLAY", display);
        EXPECT_TRUE(KrPlatformEnumerateDisplays().empty());
    }
}
}
