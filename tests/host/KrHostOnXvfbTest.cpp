// KrHost as a Linux user runs it: the plug-in on the DDC/CI VeltDLL, the tables going into the
// gamma ramp of a private Xvfb, read back here over a connection of the test's own. Every load
// waits the plug-in's three seconds, so loads are few and each run does several things.
#include "KrHostCurves.h"
#include "KrHostTestProfile.h"
#include "KrHostTestSupport.h"
#include "XvfbServer.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Curve = std::function<double(double)>;

// An Argyll calibration file of 256 entries with the three curves, as dispcal writes one.
std::string CalText(const Curve curves[3])
{
    std::string text = "CAL    \n\nDESCRIPTOR \"Argyll Device Calibration State\"\nORIGINATOR \"Argyll dispcal\"\n"
                       "CREATED \"Sat Dec 12 10:00:00 2026\"\nKEYWORD \"DEVICE_CLASS\"\nDEVICE_CLASS \"DISPLAY\"\n"
                       "KEYWORD \"COLOR_REP\"\nCOLOR_REP \"RGB\"\n\nNUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\n"
                       "RGB_I RGB_R RGB_G RGB_B \nEND_DATA_FORMAT\n\nNUMBER_OF_SETS 256\nBEGIN_DATA\n";
    for (int i = 0; i < kHostLevels; ++i)
    {
        char line[120];
        const double x = i / 255.0;
        std::snprintf(line, sizeof line, "%.10f %.10f %.10f %.10f \n", x, curves[0](x), curves[1](x), curves[2](x));
        text += line;
    }
    return text + "END_DATA\n";
}

const Curve kCalCurves[3] = {[](double x) { return std::pow(x, 1.2); }, [](double x) { return 0.95 * std::pow(x, 0.9); },
                             [](double x) { return 0.05 + 0.9 * x; }};

class KrHostOnXvfb : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        server = std::make_unique<XvfbServer>();
        if (!server->Start(&why))
            server.reset();
    }
    static void TearDownTestSuite() { server.reset(); }

    void SetUp() override
    {
        if (!server)
            GTEST_SKIP() << "Xvfb is missing: " << why;
    }

    // KrHost on the DDC/CI VeltDLL and the Xvfb.
    HostRun Run(const std::string& subfolder, const std::vector<std::string>& arguments) const
    {
        return RunHost(folder, subfolder, arguments,
                       {{"DISPLAY", server->Display()}, KrLibraryFolderFirst(KR_DDC_LIBRARY_FOLDER)});
    }

    // The ramp of the screen's one CRTC, one channel per row.
    std::vector<std::vector<unsigned short>> Ramp() const
    {
        Display* display = XOpenDisplay(server->Display().c_str());
        EXPECT_NE(display, nullptr);
        if (display == nullptr)
            return {};
        XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
        std::vector<std::vector<unsigned short>> ramp;
        if (resources != nullptr && resources->ncrtc > 0)
        {
            XRRCrtcGamma* gamma = XRRGetCrtcGamma(display, resources->crtcs[0]);
            if (gamma != nullptr)
            {
                for (unsigned short* channel : {gamma->red, gamma->green, gamma->blue})
                    ramp.emplace_back(channel, channel + gamma->size);
                XRRFreeGamma(gamma);
            }
        }
        XRRFreeScreenResources(resources);
        XCloseDisplay(display);
        return ramp;
    }

    // Every entry of the ramp within one step of 16 bits of the curves.
    void ExpectRamp(const std::function<double(int channel, double x)>& expected) const
    {
        const auto ramp = Ramp();
        ASSERT_EQ(ramp.size(), 3u);
        for (int channel = 0; channel < 3; ++channel)
        {
            ASSERT_EQ(ramp[channel].size(), size_t(kHostLevels)) << "Xvfb's ramp size";
            for (int i = 0; i < kHostLevels; ++i)
                ASSERT_NEAR(ramp[channel][i], expected(channel, i / 255.0) * 65535.0, 1.0)
                    << "channel " << channel << ", level " << i;
        }
    }

    static std::unique_ptr<XvfbServer> server;
    static std::string why;
    KrTempFolder folder;
};

std::unique_ptr<XvfbServer> KrHostOnXvfb::server;
std::string KrHostOnXvfb::why;

// The percentages of verify's report: three channel lines and the verdict, in this order.
void ExpectVerified(const Lines& out, size_t first, const std::string& verdict, double largestPercent)
{
    ASSERT_GE(out.size(), first + 4);
    const char* const channels[] = {"Red", "Green", "Blue"};
    for (size_t channel = 0; channel < 3; ++channel)
    {
        const std::string& line = out[first + channel];
        const std::string start = std::string(channels[channel]) + " largest difference ";
        ASSERT_EQ(line.rfind(start, 0), 0u) << line;
        EXPECT_LE(std::stod(line.substr(start.size())), largestPercent) << line;
    }
    EXPECT_EQ(out[first + 3].rfind(verdict, 0), 0u) << out[first + 3];
}

// One step of the 16-bit ramp, in percent.
constexpr double kRampStepPercent = 100.0 / 65535.0;

TEST_F(KrHostOnXvfb, LoadsACalFileExactlyThenSavesAndVerifiesIt)
{
    KrTempFolder::Write(folder.Path("display.cal"), CalText(kCalCurves));
    const HostRun run = Run("run", Words("cal ../display.cal save ../saved.cal verify ../saved.cal verify ../display.cal"));
    ASSERT_EQ(run.exitCode, 0) << ::testing::PrintToString(run.err);
    ExpectRamp([](int channel, double x) { return kCalCurves[channel](x); });
    ASSERT_EQ(run.out.size(), 10u);
    EXPECT_EQ(run.out[0], "Calibration ../display.cal loaded into display 0 (screen)");
    EXPECT_EQ(run.out[1], "Saved the tables of display 0 (screen) to ../saved.cal");
    // What was saved is what is loaded; the file lies within the ramp's rounding of it.
    ExpectVerified(run.out, 2, "../saved.cal IS loaded in display 0 (screen) (largest difference 0.000%", 0.0);
    ExpectVerified(run.out, 6, "../display.cal IS loaded in display 0 (screen)", kRampStepPercent);

    // Linear tables give the identity, which the file is not.
    const HostRun cleared = Run("clear", Words("clear verify ../display.cal"));
    EXPECT_EQ(cleared.exitCode, 1);
    ExpectRamp([](int, double x) { return x; });
    ExpectVerified(cleared.out, 1, "../display.cal is NOT loaded in display 0 (screen)", 100.0);
    ASSERT_FALSE(cleared.err.empty());
    EXPECT_EQ(cleared.err.back(), "KrHost: ../display.cal is not what display 0 (screen) holds");
}

TEST_F(KrHostOnXvfb, LoadsTheCurvesOfAProfileExactly)
{
    if (!KrHostReadsProfiles())
        GTEST_SKIP() << "this build reads no ICC profiles (no Little CMS)";
    WriteTestProfile(folder.Path("display.icc"), true);
    const KrHostTables curves = KrReadProfileCurves(folder.Path("display.icc"));
    const HostRun run = Run("run", Words("--json profile ../display.icc verify ../display.icc"));
    ASSERT_EQ(run.exitCode, 0) << ::testing::PrintToString(run.err);
    ExpectRamp([&](int channel, double x) { return curves[channel][size_t(std::lround(x * 255))]; });
    ExpectRamp([&](int channel, double x) { return std::pow(x, kProfileGammas[channel]); });
    ASSERT_EQ(run.out.size(), 1u);
    const std::string start = "{\"verify\": {\"file\": \"../display.icc\", \"loaded\": true, \"tolerance_percent\": 0.5, "
                              "\"largest_difference_percent\": {\"red\": ";
    EXPECT_EQ(run.out[0].rfind(start, 0), 0u) << run.out[0];
}

// A second monitor on the same output makes the plug-in count two displays and tell the SDK which
// one to address, with its own numbering; the curves must still reach display 0.
TEST_F(KrHostOnXvfb, ReachesDisplayZeroWhenThePlugInCountsTwo)
{
    Display* x = XOpenDisplay(server->Display().c_str());
    ASSERT_NE(x, nullptr);
    const Atom name = XInternAtom(x, "KrHostTestSecond", False);
    XRRMonitorInfo* second = XRRAllocateMonitor(x, 0);
    second->name = name;
    second->x = 512;
    second->width = 512;
    second->height = 768;
    second->mwidth = 150;
    second->mheight = 220;
    XRRSetMonitor(x, DefaultRootWindow(x), second);
    XFree(second);
    int monitors = 0;
    XRRFreeMonitors(XRRGetMonitors(x, DefaultRootWindow(x), True, &monitors));

    KrTempFolder::Write(folder.Path("display.cal"), CalText(kCalCurves));
    const HostRun run = Run("run", Words("cal ../display.cal"));
    XRRDeleteMonitor(x, DefaultRootWindow(x), name);
    XCloseDisplay(x);
    ASSERT_EQ(monitors, 2) << "Xvfb took no second monitor";
    EXPECT_EQ(run.exitCode, 0) << ::testing::PrintToString(run.err);
    ExpectRamp([](int channel, double v) { return kCalCurves[channel](v); });
}

TEST_F(KrHostOnXvfb, ListsTheDisplayAndPicksItByName)
{
    const HostRun run = Run("run", Words("--dry-run --display screen clear list"));
    EXPECT_EQ(run.exitCode, 0) << ::testing::PrintToString(run.err);
    ASSERT_EQ(run.out.size(), 3u);
    EXPECT_EQ(run.out[0], "Would work on display 0 (screen) with KrVeltDevice");
    const HostRun listed = Run("list", {"list"});
    EXPECT_EQ(listed.exitCode, 0) << ::testing::PrintToString(listed.err);
    // Xvfb's output has no EDID, and no monitor answers DDC/CI here.
    ASSERT_EQ(listed.out.size(), 2u);
    EXPECT_EQ(listed.out[0], "0: screen, no EDID, DDC/CI no, gamma ramp 256 entries");
    EXPECT_EQ(listed.out[1].rfind("No display answers DDC/CI: ", 0), 0u) << listed.out[1];
    const HostRun missing = Run("missing", Words("--display HDMI-9 clear"));
    EXPECT_EQ(missing.exitCode, 2);
    ASSERT_FALSE(missing.err.empty());
    EXPECT_EQ(missing.err[0], "KrHost: no display matches \"HDMI-9\": give an index, an X output name or the start of an "
                              "EDID (KrHost list shows them)");
}
}
