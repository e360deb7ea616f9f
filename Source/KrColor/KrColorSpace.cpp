/*
 * Maps a colour space signature to a class, a channel count and a value range per channel, and
 * scales vectors between those ranges and 0..1. Every query except KrNormalizedColorSpace goes
 * through Describe. Describe tries the listed table first, then the generated 'nrm' plus digit
 * form, then the hexadecimal digit plus 'CLR' form, then the bare numbers 1 to 4. Anything else is
 * unknown, with class 0 and three 0..100 channels. The getters and the two conversions each call
 * Describe afresh and read channels through Range, so a change to a table row reaches all of them
 * at once.
 */
#include "KrColor/KrColorSpace.h"

#include "KrCore/KrError.h"

namespace
{
const int32_t kUnknownClass = 0;
const int32_t kNormalizedClass = 3;
// Bounds both KrNormalizedColorSpace and the 'nrm' decoding in Describe, so the last character of
// a normalised signature runs from '1' to '?'.
const int32_t kMaxNormalizedChannels = 15;

struct ChannelRange
{
    double minimum;
    double maximum;
};

// What the system knows of a colour space. Channel 0 has the range first, channel 1 second,
// every other index (negative ones too) the range others.
struct ColorSpace
{
    int32_t signature;
    int32_t spaceClass;
    int32_t channels;
    ChannelRange first;
    ChannelRange second;
    ChannelRange others;
};

constexpr ChannelRange k0To1{0, 1};
constexpr ChannelRange k0To2{0, 2};
constexpr ChannelRange k0To10{0, 10};
constexpr ChannelRange k0To100{0, 100};
constexpr ChannelRange k0To200{0, 200};
constexpr ChannelRange k0To255{0, 255};
constexpr ChannelRange k0To360{0, 360};
constexpr ChannelRange k0To2000{0, 2000};
constexpr ChannelRange kChroma{-128, 128};
constexpr ChannelRange kKelvin{1000, 30000};

// The spaces listed by signature.
const ColorSpace kListedSpaces[] = {
    // signature           class channels channel 0 channel 1 others
    {KrSignature("XYZ "), 1, 3, k0To200, k0To200, k0To200},
    {KrSignature("XYZN"), 1, 3, k0To1, k0To1, k0To1},
    {KrSignature("Yxy "), 1, 3, k0To200, k0To1, k0To1},
    {KrSignature("Yuv "), 1, 3, k0To200, k0To1, k0To1},
    {KrSignature("Lab "), 1, 3, k0To100, kChroma, kChroma},
    {KrSignature("Luv "), 1, 3, k0To100, kChroma, kChroma},
    {KrSignature("Jab "), 1, 3, k0To100, kChroma, kChroma},
    {KrSignature("Lcs "), 1, 3, k0To100, kChroma, kChroma},
    {KrSignature("LCh "), 1, 3, k0To100, k0To255, k0To360},
    {KrSignature("LChu"), 1, 3, k0To100, k0To255, k0To360},
    {KrSignature("JCh "), 1, 3, k0To100, k0To255, k0To360},
    {KrSignature("Lcsh"), 1, 3, k0To100, k0To255, k0To360},
    {KrSignature("kelv"), 1, 1, kKelvin, kKelvin, kKelvin},
    {KrSignature("dens"), 1, 36, k0To10, k0To10, k0To10},
    {KrSignature("emis"), 1, 36, k0To2000, k0To2000, k0To2000},
    {KrSignature("refl"), 1, 36, k0To2, k0To2, k0To2},
    {KrSignature("tran"), 1, 36, k0To2, k0To2, k0To2},
    {KrSignature("RGB "), 2, 3, k0To255, k0To255, k0To255},
    {KrSignature("GRAY"), 2, 1, k0To100, k0To100, k0To100},
    {KrSignature("CMY "), 2, 3, k0To100, k0To100, k0To100},
    {KrSignature("CMYK"), 2, 4, k0To100, k0To100, k0To100},
    {KrSignature("HSV "), 2, 3, k0To360, k0To100, k0To100},
    {KrSignature("HLS "), 2, 3, k0To360, k0To100, k0To100},
    {KrSignature("LcsD"), 2, 3, k0To100, kChroma, kChroma},
    {KrSignature("HI  "), 2, 2, k0To1, k0To1, k0To1},
    {KrSignature("HIR "), 2, 3, k0To1, k0To1, k0To1},
    {KrSignature("DENS"), 4, 4, k0To10, k0To10, k0To10},
};

// n-colour data: one hexadecimal digit 1..9, A..F for n, then "CLR".
const uint32_t kNColorSuffix = uint32_t(KrSignature("\0CLR"));
const int32_t kNColorClass = 2;
// Normalised data: "nrm", then '0' + n.
const uint32_t kNormalizedPrefix = uint32_t(KrSignature("nrm\0"));
// The values 1 to 4 are their own class.
const int32_t kLargestNumberSpace = 4;

// The value of a hexadecimal digit 1..9, A..F (upper case), else 0.
int32_t ChannelDigit(uint32_t character)
{
    // Lower-case 'a'..'f' and '0' give 0, which Describe reads as no n-colour space.
    if (character >= '1' && character <= '9')
        return int32_t(character - '0');
    if (character >= 'A' && character <= 'F')
        return int32_t(character - 'A') + 10;
    return 0;
}

ColorSpace Uniform(int32_t signature, int32_t spaceClass, int32_t channels, ChannelRange range)
{
    return {signature, spaceClass, channels, range, range, range};
}

ColorSpace Describe(int32_t signature)
{
    for (const ColorSpace& space : kListedSpaces)
    {
        if (space.signature == signature)
            return space;
    }
    const uint32_t code = uint32_t(signature);
    // For 'nrm3' the low byte is '3', giving 3. A low byte below '0' goes negative and fails the
    // range test that follows.
    const int32_t normalizedChannels = int32_t(code & 0xFF) - '0';
    if ((code & 0xFFFFFF00) == kNormalizedPrefix && normalizedChannels >= 1 && normalizedChannels <= kMaxNormalizedChannels)
        return Uniform(signature, kNormalizedClass, normalizedChannels, k0To1);
    // The shift leaves only the first character. For '4CLR' it is '4', which gives 4 channels of
    // 0..100 in class 2.
    const int32_t digit = ChannelDigit(code >> 24);
    if ((code & 0x00FFFFFF) == kNColorSuffix && digit > 0)
        return Uniform(signature, kNColorClass, digit, k0To100);
    // Reached only by numbers that are neither listed nor generated. So 3 gets class 3, the
    // normalised class, with three 0..100 channels.
    if (signature >= 1 && signature <= kLargestNumberSpace)
        return Uniform(signature, signature, 3, k0To100);
    return Uniform(signature, kUnknownClass, 3, k0To100);
}

ChannelRange Range(const ColorSpace& space, int32_t channel)
{
    // Negative indexes and those past the count fall to others. For example, channel 5 of 'HSV '
    // reads 0..100.
    return channel == 0 ? space.first : channel == 1 ? space.second : space.others;
}
}

int32_t KrColorSpaceClass(int32_t signature)
{
    return Describe(signature).spaceClass;
}

bool KrIsKnownColorSpace(int32_t signature)
{
    return KrColorSpaceClass(signature) != kUnknownClass;
}

int32_t KrColorSpaceChannels(int32_t signature)
{
    return Describe(signature).channels;
}

double KrColorSpaceMinimum(int32_t signature, int32_t channel)
{
    return Range(Describe(signature), channel).minimum;
}

double KrColorSpaceMaximum(int32_t signature, int32_t channel)
{
    return Range(Describe(signature), channel).maximum;
}

int32_t KrNormalizedColorSpace(int32_t channels)
{
    if (channels < 1 || channels > kMaxNormalizedChannels)
        KR_RAISE(KrErrDimMismatch);
    // For 3 channels this ORs '3' into the zero low byte of the prefix.
    return int32_t(kNormalizedPrefix) | ('0' + channels);
}

KrVector KrNormalizeColor(KrVector v)
{
    const int32_t m = v.GetSize();
    // Computed first, so a size outside 1..15 raises before any element changes.
    const int32_t target = KrNormalizedColorSpace(m);
    const ColorSpace space = Describe(v.GetType());
    // The bare number 3 also has the normalised class, so its values are kept like those of 'nrm'
    // spaces.
    if (space.spaceClass != kUnknownClass && space.spaceClass != kNormalizedClass)
    {
        for (int32_t i = 0; i < m; ++i)
        {
            // m comes from the vector, not the space, so channels past the space's count use the
            // others range. Example: 'Lab ' channel 1 holding 0 gives (0 + 128) / 256 = 0.5.
            const ChannelRange range = Range(space, i);
            double& element = v.At(i);
            element = (element - range.minimum) / (range.maximum - range.minimum);
        }
    }
    v.SetType(target);
    return v;
}

KrVector KrDenormalizeColor(KrVector v, int32_t signature)
{
    // The value 3 as a space (the class number of the normalised spaces) keeps the values.
    const int32_t kKeepingSignature = 3;
    const ColorSpace space = Describe(signature);
    // The check for 3 is needed because Describe gives it the normalised class, which is not
    // unknown. Without it, such a vector would be resized to three channels and scaled to 0..100.
    if (signature != kKeepingSignature && space.spaceClass != kUnknownClass)
    {
        const int32_t m = v.GetSize();
        // Missing channels come in as 0, surplus elements go.
        v.SetSize(space.channels);
        // Also bounded by m, so channels that SetSize adds are not mapped through the range and
        // keep the value SetSize gave them. Example: 0.5 in channel 0 of 'LCh ' becomes 0 + 0.5 *
        // 100 = 50.
        for (int32_t i = 0; i < space.channels && i < m; ++i)
        {
            const ChannelRange range = Range(space, i);
            double& element = v.At(i);
            element = range.minimum + element * (range.maximum - range.minimum);
        }
    }
    v.SetType(signature);
    return v;
}
