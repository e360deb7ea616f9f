/*
 * Drives one RandR output of a shared Xvfb for each test. SetUpTestSuite starts the server once
 * and keeps the reason for a failure, so every SetUp can skip with it. SetUp points DISPLAY at the
 * server, opens its own connection and takes the first output that drives a CRTC. The EDID,
 * primary and gamma helpers act on that output and CRTC, and TearDown undoes the EDID and primary
 * mark before closing.
 */
#include "XvfbOutputTest.h"

#include <X11/Xatom.h>

#include <algorithm>

std::unique_ptr<XvfbServer> XvfbOutputTest::server_;
std::string XvfbOutputTest::why_;

void XvfbOutputTest::SetUpTestSuite()
{
    server_ = std::make_unique<XvfbServer>();
    // A failed start leaves server_ null, which SetUp reads as the sign to skip.
    if (!server_->Start(&why_))
        server_.reset();
}

void XvfbOutputTest::TearDownTestSuite()
{
    server_.reset();
}

void XvfbOutputTest::SetUp()
{
    if (!server_)
        GTEST_SKIP() << "Xvfb is missing: " << why_;
    // Held in the fixture, so DISPLAY stays set until the fixture itself is destroyed.
    display_.emplace("DISPLAY", server_->Display().c_str());
    x_ = XOpenDisplay(server_->Display().c_str());
    ASSERT_NE(x_, nullptr) << "cannot connect to " << server_->Display();
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(x_, DefaultRootWindow(x_));
    ASSERT_NE(resources, nullptr);
    // Stops at the first output whose info names a CRTC, since the gamma ramps belong to a CRTC.
    for (int i = 0; i < resources->noutput && crtc_ == None; ++i)
    {
        XRROutputInfo* info = XRRGetOutputInfo(x_, resources, resources->outputs[i]);
        if (info != nullptr && info->crtc != None)
        {
            output_ = resources->outputs[i];
            outputName_.assign(info->name, info->nameLen);
            crtc_ = info->crtc;
        }
        XRRFreeOutputInfo(info);
    }
    XRRFreeScreenResources(resources);
    ASSERT_NE(crtc_, None) << "Xvfb drives no CRTC";
}

void XvfbOutputTest::TearDown()
{
    // SetUp may have skipped before connecting, and then there is nothing to undo.
    if (x_ == nullptr)
        return;
    if (output_ != None)
    {
        HideEdid();
        MakePrimary(false);
    }
    XCloseDisplay(x_);
}

void XvfbOutputTest::ShowEdid(const std::vector<unsigned char>& edid)
{
    XRRChangeOutputProperty(x_, output_, XInternAtom(x_, "EDID", False), XA_INTEGER, 8, PropModeReplace, edid.data(),
                            static_cast<int>(edid.size()));
    XSync(x_, False);
    edidShown_ = true;
}

void XvfbOutputTest::HideEdid()
{
    // Deleting a property that is not there is an X error.
    if (!edidShown_)
        return;
    XRRDeleteOutputProperty(x_, output_, XInternAtom(x_, "EDID", False));
    XSync(x_, False);
    edidShown_ = false;
}

void XvfbOutputTest::MakePrimary(bool primary)
{
    XRRSetOutputPrimary(x_, DefaultRootWindow(x_), primary ? output_ : None);
    XSync(x_, False);
}

void XvfbOutputTest::WriteRamps(const Ramps& ramps)
{
    // The size comes from the red ramp, and green and blue are copied in full, so they must be no
    // longer than red.
    XRRCrtcGamma* gamma = XRRAllocGamma(static_cast<int>(ramps.red.size()));
    std::copy(ramps.red.begin(), ramps.red.end(), gamma->red);
    std::copy(ramps.green.begin(), ramps.green.end(), gamma->green);
    std::copy(ramps.blue.begin(), ramps.blue.end(), gamma->blue);
    XRRSetCrtcGamma(x_, crtc_, gamma);
    XSync(x_, False);
    XRRFreeGamma(gamma);
}

int XvfbOutputTest::RampSize() const
{
    return XRRGetCrtcGammaSize(x_, crtc_);
}

XvfbOutputTest::Ramps XvfbOutputTest::ReadRamps() const
{
    XRRCrtcGamma* gamma = XRRGetCrtcGamma(x_, crtc_);
    Ramps ramps{Ramp(gamma->red, gamma->red + gamma->size), Ramp(gamma->green, gamma->green + gamma->size),
                Ramp(gamma->blue, gamma->blue + gamma->size)};
    XRRFreeGamma(gamma);
    return ramps;
}
