/*
 * Tests KrCurveLinearization, a one-dimensional curve whose samples vector holds one of four
 * things: nothing for the identity, a single exponent for a power curve, a table of values spread
 * evenly over 0 to 1, or, for a named curve (L*, sRGB and their inverses), a vector whose size is
 * a negative code. Forward, Inverse, Invert, Resample and Compose are checked against closed forms
 * and against each other. Invalid codes or exponents must raise KrErrArgErr and leave the samples
 * untouched. The last two tests compare a table's Inverse with KrVector::InverseSample bit for
 * bit, and check that it follows every change of the samples.
 */
#include "KrMath/KrCurveLinearization.h"

#include "../KrCore/KrExpectError.h"
#include "KrCurveTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInfinity = std::numeric_limits<double>::infinity();
// The smallest int32, the code that a huge negative gamma saturates to.
const int32_t kLowestCode = std::numeric_limits<int32_t>::min();

// L* = 116 (Y/100)^(1/3) - 16 above the knee, L* = (29/3)^3 Y/100 below it.
const double kLstarOf50 = std::pow(66.0 / 116.0, 3.0); // Y/100 whose L* is 50
const double kLstarLinearSlope = std::pow(29.0 / 3.0, 3.0) / 100.0;
// Solves 0.5 = 1.055 v^(1/2.4) - 0.055 for v.
const double kSRGBOfHalf = std::pow(0.555 / 1.055, 2.4); // linear value of sRGB 0.5

TEST(KrCurveLinearizationTest, ForwardGivesTheValueOfEachKind)
{
    const struct
    {
        const char* kind;
        KrCurveLinearization curve;
        double x;
        double expected;
    } cases[] = {
        {"identity", KrCurveLinearization(), 0.3, 0.3},
        {"identity", KrCurveLinearization(), -7.5, -7.5},
        {"gamma 2.2", GammaCurve(2.2), 0.5, std::pow(0.5, 2.2)},
        {"gamma 2.2", GammaCurve(2.2), -0.5, -std::pow(0.5, 2.2)},
        {"gamma 2.2", GammaCurve(2.2), 0, 0},
        {"gamma 2", GammaCurve(2), 0.5, 0.25},
        {"gamma 2", GammaCurve(2), -0.5, -0.25},
        {"gamma 1", GammaCurve(1), -0.7, -0.7},
        {"gamma 1", GammaCurve(1), 3, 3},
        {"gamma 0.5", GammaCurve(0.5), 0.25, 0.5},
        {"gamma 0.5", GammaCurve(0.5), -0.25, -0.5},
        {"table", CurveOf({0, 0.25, 1}), 0.25, 0.125},
        {"table", CurveOf({0, 0.25, 1}), 0.75, 0.625},
        {"table", CurveOf({0, 0.25, 1}), -1, 0},
        {"table", CurveOf({0, 0.25, 1}), 2, 1},
        {"L*", GammaCurve(0), 1, 1},
        {"L*", GammaCurve(0), 0, 0},
        {"L*", GammaCurve(0), 0.5, kLstarOf50},
        {"L*", GammaCurve(0), 0.05, 0.05 / kLstarLinearSlope},
        {"L* inverse", CurveWithCode(KrCurveCodeLstarInverse), kLstarOf50, 0.5},
        {"L* inverse", CurveWithCode(KrCurveCodeLstarInverse), 0.008856451679, 0.08},
        {"L* inverse", CurveWithCode(KrCurveCodeLstarInverse), 1, 1},
        {"sRGB", GammaCurve(-4), 0.03, 0.03 / 12.92},
        {"sRGB", GammaCurve(-4), 0.039279, 0.039279 / 12.92},
        {"sRGB", GammaCurve(-4), 0.03928, std::pow((0.03928 + 0.055) / 1.055, 2.4)},
        {"sRGB", GammaCurve(-4), 0.5, kSRGBOfHalf},
        {"sRGB", GammaCurve(-4), 1, 1},
        {"sRGB inverse", GammaCurve(-5), 0.002, 0.02584},
        {"sRGB inverse", GammaCurve(-5), 0.003039, 12.92 * 0.003039},
        {"sRGB inverse", GammaCurve(-5), 0.00304, 1.055 * std::pow(0.00304, 1 / 2.4) - 0.055},
        {"sRGB inverse", GammaCurve(-5), kSRGBOfHalf, 0.5},
        {"sRGB inverse", GammaCurve(-5), 1, 1},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.curve.Forward(c.x), c.expected, 1e-12) << c.kind << " at " << c.x;
}

TEST(KrCurveLinearizationTest, InverseUndoesForward)
{
    const Values inside = {0, 0.001, 0.02, 0.1, 0.25, 0.5, 0.9, 1};
    // Only power curves and the identity are checked on negative inputs and beyond 1; tables and
    // named curves are checked inside 0 to 1.
    const Values withNegatives = {-2, -0.5, -0.01, 0, 0.01, 0.3, 0.5, 1, 1.7};
    const struct
    {
        const char* kind;
        KrCurveLinearization curve;
        const Values& xs;
    } cases[] = {
        {"identity", KrCurveLinearization(), withNegatives},
        {"gamma 2.2", GammaCurve(2.2), withNegatives},
        {"gamma 2", GammaCurve(2), withNegatives},
        {"gamma 1", GammaCurve(1), withNegatives},
        {"gamma 0.45", GammaCurve(0.45), withNegatives},
        {"table", CurveOf({0, 0.25, 1}), inside},
        {"falling table", CurveOf({1, 0.6, 0}), inside},
        {"L*", GammaCurve(0), inside},
        {"L* inverse", CurveWithCode(KrCurveCodeLstarInverse), inside},
        {"sRGB", GammaCurve(-4), inside},
        {"sRGB inverse", GammaCurve(-5), inside},
    };
    for (const auto& c : cases)
    {
        for (double x : c.xs)
            EXPECT_NEAR(c.curve.Inverse(c.curve.Forward(x)), x, 1e-12) << c.kind << " at " << x;
    }
}

TEST(KrCurveLinearizationTest, NamedCurvesInvertThroughTheirPartner)
{
    const struct
    {
        int32_t code;
        int32_t partner;
    } pairs[] = {
        {KrCurveCodeLstar, KrCurveCodeLstarInverse},
        {KrCurveCodeLstarInverse, KrCurveCodeLstar},
        {KrCurveCodeSRGB, KrCurveCodeSRGBInverse},
        {KrCurveCodeSRGBInverse, KrCurveCodeSRGB},
    };
    for (const auto& pair : pairs)
    {
        const KrCurveLinearization curve = CurveWithCode(pair.code);
        const KrCurveLinearization partner = CurveWithCode(pair.partner);
        // The check uses EXPECT_EQ, not EXPECT_NEAR: inverting a named curve must give exactly its
        // partner's forward value, including at -0.1 and around the knees.
        for (double y : {-0.1, 0.0, 0.003, 0.0392, 0.2, 0.7, 1.0})
            EXPECT_EQ(curve.Inverse(y), partner.Forward(y)) << "code " << pair.code << " at " << y;
    }
}

TEST(KrCurveLinearizationTest, InvalidCurvesRaiseAndStayAsTheyWere)
{
    const struct
    {
        const char* what;
        KrCurveLinearization curve;
    } cases[] = {
        {"code -1", CurveWithCode(-1)},
        {"code -6", CurveWithCode(-6)},
        {"lowest code", CurveWithCode(kLowestCode)},
        {"exponent 0", CurveOf({0})},
        {"exponent -2", CurveOf({-2})},
        {"exponent NaN", CurveOf({kNaN})},
    };
    // Each case is copied because Invert, Resample and Compose modify the curve. Each call raises,
    // and the checks that follow show the samples were neither replaced nor reallocated.
    for (auto c : cases)
    {
        SCOPED_TRACE(c.what);
        const KrVector before = c.curve.GetSamples();
        EXPECT_RAISES(c.curve.Forward(0.5), KrErrArgErr);
        EXPECT_RAISES(c.curve.Inverse(0.5), KrErrArgErr);
        EXPECT_RAISES(c.curve.Invert(), KrErrArgErr);
        EXPECT_RAISES(c.curve.Resample(16), KrErrArgErr);
        EXPECT_RAISES(c.curve.Compose(GammaCurve(2), 16), KrErrArgErr);
        EXPECT_EQ(c.curve.GetSamples().GetSize(), before.GetSize());
        EXPECT_EQ(c.curve.GetSamples().Data(), before.Data());
        EXPECT_FALSE(c.curve.IsIdentity());
        EXPECT_FALSE(c.curve.IsGamma());
    }
}

TEST(KrCurveLinearizationTest, SetCurveGammaRoundsNegativeGammasToCodes)
{
    // The gamma is rounded to the nearest integer, with halves going away from zero, and becomes
    // the samples' size, saturating at the lowest int32. The cases imply codes -2 to -5 for L*,
    // its inverse, sRGB and its inverse. Exactly 0 also gives L*, while -0.4 rounds to the empty
    // identity.
    const struct
    {
        double gamma;
        int32_t dimension;
    } cases[] = {
        {0, KrCurveCodeLstar}, {-2, KrCurveCodeLstar}, {-3, KrCurveCodeLstarInverse}, {-4, KrCurveCodeSRGB},
        {-4.4, KrCurveCodeSRGB}, {-4.5, KrCurveCodeSRGBInverse}, {-4.6, KrCurveCodeSRGBInverse},
        {-5, KrCurveCodeSRGBInverse}, {-1, -1}, {-1.5, -2}, {-6, -6}, {-0.4, 0}, {-1e300, kLowestCode},
        {-kInfinity, kLowestCode},
    };
    for (const auto& c : cases)
    {
        KrCurveLinearization curve = GammaCurve(2.2);
        curve.SetCurveGamma(c.gamma);
        EXPECT_EQ(curve.GetSamples().GetSize(), c.dimension) << "gamma " << c.gamma;
    }
    // Codes -1, -6 and below are taken by SetCurveGamma and raise only when the curve is used.
    for (double invalid : {-1.0, -6.0, -100.0})
        EXPECT_RAISES(GammaCurve(invalid).Forward(0.5), KrErrArgErr);

    // Positive gammas, infinity included, are stored as a single exponent.
    for (double gamma : {2.2, 1e-3, kInfinity})
    {
        const KrCurveLinearization curve = GammaCurve(gamma);
        EXPECT_EQ(Elements(curve.GetSamples()), Values({gamma}));
        EXPECT_TRUE(curve.IsGamma());
    }

    KrCurveLinearization kept = GammaCurve(1.8);
    // NaN is refused at once, and the old exponent stays.
    EXPECT_RAISES(kept.SetCurveGamma(kNaN), KrErrArgErr);
    EXPECT_EQ(Elements(kept.GetSamples()), Values({1.8}));
}

TEST(KrCurveLinearizationTest, SetGammaByMidpointFindsThePowerThroughHalf)
{
    // The exponent is log(mid)/log(0.5), so a midpoint of 0.25 gives exactly 2.
    for (double mid : {0.25, 0.5, 0.2140, 0.9})
    {
        KrCurveLinearization curve;
        curve.SetGammaByMidpoint(mid);
        ASSERT_TRUE(curve.IsGamma()) << "mid " << mid;
        EXPECT_NEAR(curve.Forward(0.5), mid, 1e-15) << "mid " << mid;
    }
    KrCurveLinearization square;
    square.SetGammaByMidpoint(0.25);
    EXPECT_NEAR(square.GetSamples().Get(0), 2.0, 1e-15);

    // No power curve passes through these: they would select L*, a code or an infinite exponent.
    for (double mid : {0.0, 1.0, 4.0, 16.0, -0.5, kNaN})
    {
        // Traces: 1 gives exponent 0, which is L*; 4 gives -2 and 16 gives -4, which are codes; 0
        // gives infinity; -0.5 and NaN give NaN. Each call raises and keeps 1.8.
        KrCurveLinearization curve = GammaCurve(1.8);
        EXPECT_RAISES(curve.SetGammaByMidpoint(mid), KrErrArgErr);
        EXPECT_EQ(Elements(curve.GetSamples()), Values({1.8})) << "mid " << mid;
    }
}

TEST(KrCurveLinearizationTest, IdentityAndGammaTests)
{
    KrCurveLinearization reset = GammaCurve(2.2);
    reset.SetIdentity();
    // An exponent within about 1e-9 of 1 counts as identity, as does a table whose distance from
    // the straight line falls between 5e-9 and 2e-8; a NaN sample rules identity out. In these
    // cases IsGamma holds exactly for the one-exponent curves, gamma 1 included.
    const struct
    {
        const char* what;
        KrCurveLinearization curve;
        bool identity;
        bool gamma;
    } cases[] = {
        {"new", KrCurveLinearization(), true, false},
        {"set to identity", reset, true, false},
        {"gamma 1", GammaCurve(1), true, true},
        {"gamma 1 + 1e-9", GammaCurve(1 + 1e-9), true, true},
        {"gamma 1.001", GammaCurve(1.001), false, true},
        {"straight table", CurveOf({0, 0.5, 1}), true, false},
        {"table 5e-9 off", CurveOf({0, 0.5 + 5e-9, 1}), true, false},
        {"table 2e-8 off", CurveOf({0, 0.5 + 2e-8, 1}), false, false},
        {"table with NaN", CurveOf({0, kNaN, 1}), false, false},
        {"L*", GammaCurve(0), false, false},
        {"sRGB", GammaCurve(-4), false, false},
        {"invalid code", GammaCurve(-1), false, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.curve.IsIdentity(), c.identity) << c.what;
        EXPECT_EQ(c.curve.IsGamma(), c.gamma) << c.what;
    }
    // The identity returns its input exactly.
    EXPECT_EQ(KrCurveLinearization().Forward(0.3), 0.3);
}

TEST(KrCurveLinearizationTest, SamplesAreSharedValues)
{
    KrVector table = MakeVector({0, 0.25, 1});
    KrCurveLinearization curve;
    curve.SetSamples(table);
    // SetSamples shares the vector's data instead of copying it.
    EXPECT_EQ(curve.GetSamples().Data(), table.Data());

    table.At(1) = 0.75; // the curve keeps its own values
    // 0.5 falls on the middle knot, so the curve still reads 0.25.
    EXPECT_EQ(curve.Forward(0.5), 0.25);

    KrCurveLinearization copy = curve;
    // The copy becomes a power curve. 0.5 squared is also 0.25, so the value alone does not tell
    // the two curves apart, while IsGamma does.
    copy.SetCurveGamma(2);
    EXPECT_EQ(curve.Forward(0.5), 0.25);
    EXPECT_EQ(copy.Forward(0.5), 0.25);
    EXPECT_TRUE(copy.IsGamma());
}

TEST(KrCurveLinearizationTest, ResampleTurnsEveryKindIntoATable)
{
    const struct
    {
        const char* kind;
        KrCurveLinearization curve;
    } cases[] = {
        {"identity", KrCurveLinearization()}, {"gamma 2.2", GammaCurve(2.2)}, {"table", CurveOf({0, 0.25, 1})},
        {"L*", GammaCurve(0)},                {"sRGB", GammaCurve(-4)},      {"sRGB inverse", GammaCurve(-5)},
    };
    for (const auto& c : cases)
    {
        KrCurveLinearization table = c.curve;
        // Sample i holds Forward(i/(n-1)) exactly, with zero tolerance, for every kind of curve.
        table.Resample(5);
        Values expected;
        for (int i = 0; i < 5; ++i)
            expected.push_back(c.curve.Forward(i / 4.0));
        SCOPED_TRACE(c.kind);
        ExpectTable(table, expected, 0);
    }

    KrCurveLinearization gamma = GammaCurve(2.2);
    gamma.Resample(256);
    const KrVector samples = gamma.GetSamples();
    ASSERT_EQ(samples.GetSize(), 256);
    EXPECT_EQ(samples.Get(0), 0);
    EXPECT_EQ(samples.Get(255), 1);
    EXPECT_DOUBLE_EQ(samples.Get(128), std::pow(128 / 255.0, 2.2));

    // The same count again keeps the very samples.
    gamma.Resample(256);
    EXPECT_EQ(gamma.GetSamples().Data(), samples.Data());

    // Fewer than two samples cannot span 0 to 1, so the call raises and the curve stays a power
    // curve.
    for (int32_t count : {1, 0, -2, -5})
    {
        KrCurveLinearization curve = GammaCurve(2.2);
        EXPECT_RAISES(curve.Resample(count), KrErrArgErr);
        EXPECT_TRUE(curve.IsGamma()) << "count " << count;
    }
}

TEST(KrCurveLinearizationTest, InvertGivesTheInverseOfEachKind)
{
    // Inverting keeps the kind of curve: the identity stays empty, a power curve keeps one
    // exponent, a named curve becomes its partner, and these tables become 4096-sample tables.
    const struct
    {
        const char* kind;
        KrCurveLinearization curve;
        int32_t invertedDimension;
    } cases[] = {
        {"identity", KrCurveLinearization(), 0},
        {"gamma 2.2", GammaCurve(2.2), 1},
        {"gamma 0.5", GammaCurve(0.5), 1},
        {"L*", GammaCurve(0), KrCurveCodeLstarInverse},
        {"L* inverse", CurveWithCode(KrCurveCodeLstarInverse), KrCurveCodeLstar},
        {"sRGB", GammaCurve(-4), KrCurveCodeSRGBInverse},
        {"sRGB inverse", GammaCurve(-5), KrCurveCodeSRGB},
        {"three samples", CurveOf({0, 0.25, 1}), 4096},
        {"falling table", CurveOf({1, 0.5, 0.2, 0}), 4096},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        KrCurveLinearization inverted = c.curve;
        inverted.Invert();
        EXPECT_EQ(inverted.GetSamples().GetSize(), c.invertedDimension);
        // A table's inverse is sampled on 4096 points: off them, near a bend, it is linear.
        const double tolerance = c.invertedDimension > 1 ? 2e-4 : 1e-12;
        for (double y : {0.0, 0.01, 0.125, 0.3, 0.5, 0.8, 1.0})
            EXPECT_NEAR(inverted.Forward(y), c.curve.Inverse(y), tolerance) << "at " << y;
    }

    KrCurveLinearization srgb = GammaCurve(-4);
    srgb.Invert();
    // 12.92 × 0.002 = 0.02584, which is the sRGB inverse formula on its linear part.
    EXPECT_DOUBLE_EQ(srgb.Forward(0.002), 0.02584);

    // This 5000-sample table inverts to 5000 samples, not 4096; the inverse of x squared at 0.25
    // is about 0.5.
    KrVector large(5000);
    for (int32_t i = 0; i < 5000; ++i)
        large.At(i) = std::pow(i / 4999.0, 2.0);
    KrCurveLinearization fine;
    fine.SetSamples(large);
    fine.Invert();
    EXPECT_EQ(fine.GetSamples().GetSize(), 5000);
    EXPECT_NEAR(fine.Forward(0.25), 0.5, 1e-4);
}

TEST(KrCurveLinearizationTest, ComposeAppliesTheOuterCurveAfterThisOne)
{
    // Squaring and then taking the square root gives samples of x, which IsIdentity accepts; with
    // a count of 0, the table gets 256 samples.
    KrCurveLinearization identity = GammaCurve(2);
    identity.Compose(GammaCurve(0.5), 0);
    EXPECT_EQ(identity.GetSamples().GetSize(), 256);
    EXPECT_TRUE(identity.IsIdentity());

    // The dimensions fit one rule: a count of 3 or more is used as given. Otherwise, an inner
    // table of more than two samples keeps its own count, and anything else gets 256.
    const struct
    {
        const char* what;
        KrCurveLinearization inner;
        int32_t count;
        int32_t dimension;
    } cases[] = {
        {"identity, no count", KrCurveLinearization(), 0, 256},
        {"identity, 10", KrCurveLinearization(), 10, 10},
        {"gamma, count 1", GammaCurve(1.8), 1, 256},
        {"L*, 33", GammaCurve(0), 33, 33},
        {"two samples, 2", CurveOf({0.2, 0.9}), 2, 256},
        {"three samples, no count", CurveOf({0, 0.25, 1}), 0, 3},
        {"three samples, 2", CurveOf({0, 0.25, 1}), 2, 3},
        {"three samples, 20", CurveOf({0, 0.25, 1}), 20, 20},
    };
    const KrCurveLinearization outer = GammaCurve(2.2);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        KrCurveLinearization composed = c.inner;
        composed.Compose(outer, c.count);
        const int32_t n = composed.GetSamples().GetSize();
        ASSERT_EQ(n, c.dimension);
        for (int32_t i = 0; i < n; ++i)
        {
            // Sample i of the result is outer(inner(x)) at x = i/(n-1).
            const double x = double(i) / (n - 1);
            EXPECT_NEAR(composed.GetSamples().Get(i), outer.Forward(c.inner.Forward(x)), 1e-12) << "sample " << i;
        }
    }

    // A curve composed with itself applies itself twice.
    KrCurveLinearization square = GammaCurve(2);
    // The outer curve is the same object as this one. The result shows that the old power was
    // read, giving (x^2)^2 = x^4 at the quarters.
    square.Compose(square, 5);
    ExpectTable(square, {0, std::pow(0.25, 4), std::pow(0.5, 4), std::pow(0.75, 4), 1}, 1e-15);

    KrCurveLinearization kept = GammaCurve(2);
    // An invalid outer curve raises, and this curve stays a power curve.
    EXPECT_RAISES(kept.Compose(GammaCurve(-7), 0), KrErrArgErr);
    EXPECT_TRUE(kept.IsGamma());
}

TEST(KrCurveLinearizationTest, TextRoundTrips)
{
    const KrCurveLinearization gamma = GammaCurve(2.2);
    // By default ToText prints each sample with six decimals followed by a space.
    EXPECT_STREQ(gamma.ToText().Text(), "2.200000 ");
    KrCurveLinearization read = GammaCurve(-4);
    read.FromText(gamma.ToText());
    ASSERT_TRUE(read.IsGamma());
    EXPECT_EQ(read.GetSamples().Get(0), double(2.2f)); // read as a 32-bit float

    // A named curve writes no text, and reading empty text gives no samples, which is the
    // identity.
    EXPECT_STREQ(GammaCurve(-4).ToText().Text(), "");
    read.FromText(GammaCurve(-4).ToText());
    EXPECT_EQ(read.GetSamples().GetSize(), 0);
    EXPECT_TRUE(read.IsIdentity());

    const KrCurveLinearization table = CurveOf({0, 0.1, 0.25, 1});
    EXPECT_STREQ(table.ToText("%.2f,").Text(), "0.00,0.10,0.25,1.00,");
    read.FromText(table.ToText("%.9g "));
    // 0.1 read back as a float differs from the double 0.1, while 0, 0.25 and 1 are exact as
    // floats.
    ExpectTable(read, {0, double(0.1f), 0.25, 1}, 0);

    // Reading stops at the first token that is not a number, so x ends the list after 0.5 and abc
    // gives nothing; any whitespace separates numbers.
    const struct
    {
        const char* text;
        Values samples;
    } texts[] = {
        {"abc", {}},
        {"0.5 x 7", {0.5}},
        {"  1 2\t3\n", {1, 2, 3}},
        {"-2", {-2}},
    };
    for (const auto& t : texts)
    {
        read.FromText(t.text);
        EXPECT_EQ(Elements(read.GetSamples()), t.samples) << t.text;
    }
}
}

namespace
{
uint64_t Bits(double value)
{
    // Copies the bits so that NaN results compare equal to NaN and -0 differs from +0, which ==
    // cannot do.
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

KrCurveLinearization TableCurve(const std::vector<double>& values)
{
    KrCurveLinearization curve;
    // Wraps the values in a KrVector of their count and hands it to SetSamples.
    curve.SetSamples(KrVector(static_cast<int32_t>(values.size()), 0, values.data()));
    return curve;
}

// Every sample value and its two neighbouring doubles, a dense grid beyond both extremes, and
// the values no table holds.
std::vector<double> InverseInputs(const std::vector<double>& values)
{
    // Starts with NaN, both infinities and huge magnitudes, which lie outside any finite table.
    std::vector<double> inputs = {kNaN, kInfinity, -kInfinity, 1e300, -1e300};
    double low = 0.0;
    double high = 1.0;
    for (double v : values)
    {
        inputs.insert(inputs.end(), {v, std::nextafter(v, kInfinity), std::nextafter(v, -kInfinity)});
        // Non-finite samples are kept out of the range, so the grid stays finite.
        if (std::isfinite(v))
        {
            low = std::min(low, v);
            high = std::max(high, v);
        }
    }
    // 3001 points, from 0.1 below the lowest sample (or 0) to 0.1 above the highest (or 1).
    const int steps = 3000;
    for (int i = 0; i <= steps; ++i)
        inputs.push_back(low - 0.1 + (high - low + 0.2) * i / steps);
    return inputs;
}
}

// Inverse of a table looks its segment up instead of bisecting: the answers are the
// bisection's to the bit, whatever the table's shape.
TEST(KrCurveLinearizationTest, InverseOfATableAnswersAsTheBisection)
{
    std::vector<double> gamma(256);
    for (size_t i = 0; i < gamma.size(); ++i)
        gamma[i] = std::pow(i / 255.0, 2.2);
    std::vector<double> scattered(97);
    // A linear congruential step with fixed seed 7 makes the same 97 values on each run; the top
    // 24 bits divided by 2^24 land in [0, 1).
    uint32_t state = 7;
    for (double& v : scattered)
    {
        state = state * 1664525u + 1013904223u;
        v = (state >> 8) / double(1u << 24);
    }
    // These shapes stress a segment lookup: falling, flat, repeated values, non-monotonic,
    // zigzags, tiny and huge steps, and NaN or infinite samples.
    const struct
    {
        const char* name;
        std::vector<double> values;
    } cases[] = {
        {"rising gamma", gamma},
        {"falling gamma", std::vector<double>(gamma.rbegin(), gamma.rend())},
        {"three samples", {0, 0.25, 1}},
        {"two samples", {0, 1}},
        {"two falling samples", {1, 0}},
        {"flat", {0.5, 0.5, 0.5}},
        {"not monotonic", {0, 0.3, 0.2, 0.6, 0.1, 0.9, 0.4, 1}},
        {"flat steps", {0, 0, 0, 0.5, 0.5, 0.5, 1, 1}},
        {"falling with flat steps", {1, 0.2, 0.2, 0.8, 0.5, 0.5, 0}},
        {"tiny steps", {0, 1e-9, 2e-9, 1}},
        {"steep end", {0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 0.99999, 1e6}},
        {"ends inside the range", {0.5, 0.1, 0.9, 0.5}},
        {"zigzag", {-3, 5, -3, 5, -3, 5, -3, 5, -3, 5, -3, 5, 5}},
        {"scattered", scattered},
        {"with NaN", {0, kNaN, 1}},
        {"with infinity", {0, kInfinity, 1}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const KrCurveLinearization curve = TableCurve(c.values);
        const KrVector samples = curve.GetSamples();
        // ASSERT stops a case at the first input whose bits differ, and the trace and the message
        // name that input.
        for (double y : InverseInputs(c.values))
            ASSERT_EQ(Bits(curve.Inverse(y)), Bits(samples.InverseSample(y))) << "y = " << y;
    }
}

TEST(KrCurveLinearizationTest, InverseOfATableFollowsChangesOfTheCurve)
{
    KrCurveLinearization curve = TableCurve({0, 0.25, 1});
    // 0.125 lies halfway between the first two samples, so the inverse lies halfway between x = 0
    // and x = 0.5.
    EXPECT_EQ(curve.Inverse(0.125), 0.25);
    const KrCurveLinearization copy = curve;
    // Each step below replaces the samples and checks Inverse against the new table, so nothing
    // Inverse derives from earlier samples may carry over. The falling table {1, 0.75, 0} maps
    // 0.875 to 0.25.
    curve.SetSamples(KrVector(3, 0, std::vector<double>{1, 0.75, 0}.data()));
    EXPECT_EQ(curve.Inverse(0.875), 0.25);
    EXPECT_EQ(copy.Inverse(0.125), 0.25) << "a copy keeps its own table";
    // 0.625 lies halfway between the knots 0.5 and 0.75, which sit at x = 1/3 and 2/3, giving 0.5.
    curve.FromText("0 0.5 0.75 1");
    EXPECT_DOUBLE_EQ(curve.Inverse(0.625), 0.5);
    // A power curve with exponent 2 inverts 0.25 to 0.5 by formula.
    curve.SetCurveGamma(2.0);
    EXPECT_EQ(curve.Inverse(0.25), 0.5);
    // Five samples of x squared put 0.0625 exactly on the knot at x = 0.25.
    curve.Resample(5);
    EXPECT_EQ(curve.Inverse(0.0625), 0.25);
}
