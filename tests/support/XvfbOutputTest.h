// Tests on the first output of a private Xvfb that drives a CRTC. One Xvfb serves each test suite;
// during each test DISPLAY names it and the test talks to it over a connection of its own. Without
// Xvfb the tests are skipped with the reason. An EDID or primary mark a test sets is taken away
// after it.
#pragma once

#include "KrTempFolder.h"
#include "XvfbServer.h"

// gtest before Xlib, whose macros (None, Bool) would rename gtest's own names.
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class XvfbOutputTest : public testing::Test
{
public:
    using Ramp = std::vector<unsigned short>;
    struct Ramps
    {
        Ramp red, green, blue;
        bool operator==(const Ramps& other) const { return red == other.red && green == other.green && blue == other.blue; }
    };

protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Each waits until the server has done it.
    void ShowEdid(const std::vector<unsigned char>& edid);
    void HideEdid();
    void MakePrimary(bool primary);
    void WriteRamps(const Ramps& ramps);

    int RampSize() const;
    Ramps ReadRamps() const;

    Display* x_ = nullptr;
    RROutput output_ = None;
    std::string outputName_;
    RRCrtc crtc_ = None;

private:
    static std::unique_ptr<XvfbServer> server_;
    static std::string why_;
    std::optional<KrScopedEnvironment> display_;
    bool edidShown_ = false;
};
