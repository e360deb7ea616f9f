#include "KrHostEdid.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace
{
constexpr std::size_t kBaseBlockSize = 128;
constexpr std::array<unsigned char, 8> kHeader{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};

// The four 18-byte descriptors; a display descriptor starts 00 00 00, then its tag, then 00,
// then 13 bytes of text that end in a newline and are padded with blanks.
constexpr std::array<std::size_t, 4> kDescriptorOffsets{54, 72, 90, 108};
constexpr std::size_t kTextLength = 13;
constexpr unsigned char kSerialTag = 0xFF;
constexpr unsigned char kNameTag = 0xFC;

// Bytes 8 and 9, big-endian: three letters of five bits each, 1 for 'A'.
std::string Maker(const std::vector<unsigned char>& edid)
{
    const unsigned id = unsigned(edid[8]) << 8 | edid[9];
    std::string maker;
    for (const int shift : {10, 5, 0})
    {
        const unsigned letter = id >> shift & 0x1F;
        if (letter < 1 || letter > 26)
            return "";
        maker += char('A' + letter - 1);
    }
    return maker;
}

// The text of the first display descriptor with the tag, without its newline and padding; bytes
// that are not printable ASCII become '?'.
std::string DescriptorText(const std::vector<unsigned char>& edid, unsigned char tag)
{
    for (const std::size_t offset : kDescriptorOffsets)
    {
        const unsigned char* descriptor = edid.data() + offset;
        if (descriptor[0] != 0 || descriptor[1] != 0 || descriptor[2] != 0 || descriptor[3] != tag)
            continue;
        std::string text;
        for (std::size_t i = 5; i < 5 + kTextLength && descriptor[i] != '\n' && descriptor[i] != 0; ++i)
            text += descriptor[i] >= 0x20 && descriptor[i] < 0x7F ? char(descriptor[i]) : '?';
        const std::size_t first = text.find_first_not_of(' ');
        if (first == std::string::npos)
            return "";
        return text.substr(first, text.find_last_not_of(' ') - first + 1);
    }
    return "";
}

// Bytes 12 to 15, little-endian.
std::uint32_t SerialNumber(const std::vector<unsigned char>& edid)
{
    return std::uint32_t(edid[12]) | std::uint32_t(edid[13]) << 8 | std::uint32_t(edid[14]) << 16 |
           std::uint32_t(edid[15]) << 24;
}
}

KrEdidNames KrReadEdidNames(const std::vector<unsigned char>& edid)
{
    KrEdidNames names;
    if (edid.size() < kBaseBlockSize || !std::equal(kHeader.begin(), kHeader.end(), edid.begin()))
        return names;
    names.maker = Maker(edid);
    names.model = DescriptorText(edid, kNameTag);
    names.serial = DescriptorText(edid, kSerialTag);
    if (names.serial.empty() && SerialNumber(edid) != 0)
        names.serial = std::to_string(SerialNumber(edid));
    return names;
}
