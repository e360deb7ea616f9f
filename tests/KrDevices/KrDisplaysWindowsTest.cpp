// Displays on Windows are the desktop's monitors, as many as the system counts.
#include "KrPlatform/KrPlatform.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace
{
TEST(KrPlatformDisplays, AreTheDesktopsMonitors)
{
    const std::vector<KrPlatformDisplay> displays = KrPlatformEnumerateDisplays();
    // The number of displays has to match the monitor count reported by SM_CMONITORS.
    ASSERT_EQ(static_cast<int>(displays.size()), GetSystemMetrics(SM_CMONITORS));
    int primaries = 0;
    for (const KrPlatformDisplay& display : displays)
    {
        EXPECT_TRUE(display.described);
        // rfind from position 0 is a prefix test: each name must start with \\.\DISPLAY.
        EXPECT_EQ(display.deviceName.rfind("\\\\.\\DISPLAY", 0), 0u) << display.deviceName;
        EXPECT_LT(display.left, display.right);
        EXPECT_LT(display.top, display.bottom);
        primaries += display.isPrimary ? 1 : 0;
    }
    // Exactly one display is flagged primary.
    EXPECT_EQ(primaries, 1);
}
}
