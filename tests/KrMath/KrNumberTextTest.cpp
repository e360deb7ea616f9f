// The numbers of the vector, matrix and curve texts are read as the C scanner's "%f%n" reads
// them; the expected answers are what that scanner gives.
#include "KrMath/KrNumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{
const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

struct ScanCase
{
    const char* text;
    int32_t consumed; // 0: no number
    float value;
};

const ScanCase kScanCases[] = {
    {"0.5", 3, 0.5f},
    {"  \t\n\v\f\r5", 8, 5.0f},
    {"-.5e-3x", 6, -.5e-3f},
    {"1.e3", 4, 1e3f},
    {"5.", 2, 5.0f},
    {"-0", 2, -0.0f},
    {"1E+5", 4, 1e5f},
    {"0.1", 3, 0.1f},
    {"1.00000006", 10, 1.00000006f},
    {"3.4028235e38", 12, 3.4028235e38f},
    {"3.40282357e38", 13, kInf}, // beyond the float range
    {"1e400", 5, kInf},
    {"-1e-50", 6, -0.0f},
    // What the scanner takes is longer than the number it converts.
    {"1e", 2, 1.0f},
    {"1e+", 3, 1.0f},
    {"0e+", 3, 0.0f},
    {"1ex", 2, 1.0f},
    {"1e--1", 3, 1.0f},
    {"0x.", 3, 0.0f},
    {"0x.p", 3, 0.0f},
    {"0x1p", 4, 1.0f},
    {"0x1.p", 5, 1.0f},
    // It stops at a second point, a point after the exponent, a second exponent.
    {"1.2.3", 3, 1.2f},
    {"1..2", 2, 1.0f},
    {"1e.5", 2, 1.0f},
    {"1e5e3", 3, 1e5f},
    {"1,5", 1, 1.0f},
    {"1p3", 1, 1.0f},
    {"00x1", 2, 0.0f},
    // Hexadecimal numbers.
    {"0x1e", 4, 30.0f},
    {"0x1.8p1", 7, 3.0f},
    {"0X1P-2", 6, 0.25f},
    {"0x.8", 4, 0.5f},
    {"0x1g", 3, 1.0f},
    // Infinity and NaN, in any case; "inf" followed by 'i' must go on to "infinity".
    {"inf", 3, kInf},
    {"INF", 3, kInf},
    {"infx", 3, kInf},
    {"\t-inf", 5, -kInf},
    {"infinity", 8, kInf},
    {"infinityx", 8, kInf},
    {"nan", 3, kNaN},
    {"NaN", 3, kNaN},
    {"nanx", 3, kNaN},
    {"nan(12)", 3, kNaN},
    // Refused.
    {"", 0, 0},
    {"   ", 0, 0},
    {"x1", 0, 0},
    {"-", 0, 0},
    {"+", 0, 0},
    {"+-1", 0, 0},
    {"- 1", 0, 0},
    {".", 0, 0},
    {"+.", 0, 0},
    {".e3", 0, 0},
    {"e3", 0, 0},
    {"0x", 0, 0},
    {"0xp3", 0, 0},
    {"-0xg", 0, 0},
    {"na", 0, 0},
    {"nax", 0, 0},
    {"i", 0, 0},
    {"in", 0, 0},
    {"infin", 0, 0},
    {"infinit", 0, 0},
    {"\x80" "1", 0, 0},
};
}

TEST(KrNumberTextTest, ScanFloatTakesWhatTheCScannerTakes)
{
    for (const ScanCase& c : kScanCases)
    {
        SCOPED_TRACE(c.text);
        double value = 12345.0;
        ASSERT_EQ(KrScanFloat(c.text, value), c.consumed);
        if (c.consumed == 0)
        {
            EXPECT_EQ(value, 12345.0) << "left alone";
        }
        else if (std::isnan(c.value))
        {
            EXPECT_TRUE(std::isnan(value));
        }
        else
        {
            EXPECT_EQ(value, static_cast<double>(c.value));
            EXPECT_EQ(std::signbit(value), std::signbit(c.value));
        }
    }
}

TEST(KrNumberTextTest, ScanFloatReadsLongNumbersWhole)
{
    const std::string digits(400, '7');
    double value = 0.0;
    EXPECT_EQ(KrScanFloat(("0." + digits + "e1 rest").c_str(), value), 404);
    EXPECT_EQ(value, static_cast<double>(7.7777777f));
    EXPECT_EQ(KrScanFloat(("-" + digits).c_str(), value), 401);
    EXPECT_EQ(value, -static_cast<double>(kInf));
}

TEST(KrNumberTextTest, ScanFloatStopsAtAZeroByte)
{
    const char text[] = {'1', '2', '\0', '3', '\0'};
    double value = 0.0;
    EXPECT_EQ(KrScanFloat(text, value), 2);
    EXPECT_EQ(value, 12.0);
    EXPECT_EQ(KrScanFloat(text + 2, value), 0);
}
