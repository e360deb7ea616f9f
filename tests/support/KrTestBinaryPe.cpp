/*
 * Lists the names a Windows PE file exports, or the names it imports from one DLL, by loading the
 * whole file into memory. PeImage checks the "MZ" and PE signatures and takes the 32- or 64-bit
 * layout from the optional header's magic number. It also records the section table, so the
 * addresses that directories use can be turned into file offsets. Every read is bounds-checked and
 * throws with the file's path when it fails. KrExportedSymbols walks the export name table.
 * KrSymbolsImportedFrom walks the import descriptors and their thunk arrays for the library whose
 * file name matches.
 */
#include "KrTestBinary.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace
{
// A PE file (program or DLL) read whole, with checked access by file offset and by the
// addresses its directories use (relative to the image base).
class PeImage
{
public:
    explicit PeImage(const std::string& path) : path(path)
    {
        std::ifstream file(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        if (bytes.size() < 0x40 || bytes[0] != 'M' || bytes[1] != 'Z')
            Fail("not a PE file");
        // The DOS header keeps the file offset of the PE signature at 0x3C.
        const uint32_t header = U32(0x3C);
        if (U32(header) != 0x00004550) // "PE\0\0"
            Fail("no PE signature");
        // The optional header follows the 4-byte signature and the 20-byte file header.
        const uint32_t optional = header + 24;
        const uint16_t magic = U16(optional);
        if (magic != 0x10B && magic != 0x20B)
            Fail("unknown optional header");
        wide = magic == 0x20B;
        // In the 64-bit layout (0x20B) the directory count and array start 16 bytes later: 108 and
        // 112 instead of 92 and 96. With fewer than two directories, Directory answers 0 for both
        // exports and imports.
        const uint32_t directoryCount = U32(optional + (wide ? 108 : 92));
        directories = optional + (wide ? 112 : 96);
        if (directoryCount < 2)
            directories = 0;
        const uint16_t sectionCount = U16(header + 6);
        // The file header gives the optional header's size at offset 20, and the section table
        // starts right after it.
        const uint32_t sectionTable = optional + U16(header + 20);
        for (uint32_t i = 0; i < sectionCount; ++i)
        {
            const uint32_t entry = sectionTable + 40 * i;
            // Each 40-byte entry holds the virtual size at 8, the address at 12, the raw size at
            // 16 and the raw data offset at 20.
            sections.push_back({U32(entry + 12), std::max(U32(entry + 8), U32(entry + 16)), U32(entry + 20)});
        }
    }

    // The address of data directory index (0 exports, 1 imports); 0 when absent.
    uint32_t Directory(int index) const { return directories == 0 ? 0 : U32(directories + 8 * uint32_t(index)); }

    uint32_t U32At(uint32_t address) const { return U32(Offset(address, 4)); }
    uint64_t ThunkAt(uint32_t address) const
    {
        // A 64-bit thunk is read as two little-endian 32-bit halves, low half first.
        return wide ? uint64_t(U32At(address)) | uint64_t(U32At(address + 4)) << 32 : U32At(address);
    }
    uint32_t ThunkSize() const { return wide ? 8 : 4; }
    uint64_t OrdinalFlag() const { return wide ? uint64_t(1) << 63 : uint64_t(1) << 31; }

    std::string TextAt(uint32_t address) const
    {
        std::string text;
        // Reads up to the terminating zero; bytes.at throws if the text runs past the end of the
        // file.
        for (uint32_t offset = Offset(address, 1); bytes.at(offset) != 0; ++offset)
            text += char(bytes.at(offset));
        return text;
    }

private:
    struct Section
    {
        uint32_t address;
        uint32_t size;
        uint32_t offset;
    };

    [[noreturn]] void Fail(const std::string& why) const { throw std::runtime_error(path + ": " + why); }

    uint32_t Offset(uint32_t address, uint32_t size) const
    {
        // The first section that holds all size bytes decides the offset. For example, address
        // 0x2010 in a section at 0x2000 whose data starts at 0x600 gives 0x610.
        for (const Section& section : sections)
            if (address >= section.address && address - section.address + size <= section.size)
                return section.offset + (address - section.address);
        Fail("address outside every section");
    }

    uint16_t U16(uint32_t offset) const
    {
        if (offset + 2 > bytes.size())
            Fail("truncated");
        // Little-endian: the first byte is the low one.
        return uint16_t(bytes[offset] | bytes[offset + 1] << 8);
    }

    uint32_t U32(uint32_t offset) const { return U16(offset) | uint32_t(U16(offset + 2)) << 16; }

    std::string path;
    std::vector<unsigned char> bytes;
    bool wide = false;
    uint32_t directories = 0;
    std::vector<Section> sections;
};

// The file name of a path, in lower case: DLL names compare without regard to case.
std::string LowerFileName(const std::string& path)
{
    std::string name = path.substr(path.find_last_of("/\\") + 1);
    for (char& c : name)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return name;
}
}

std::set<std::string> KrExportedSymbols(const std::string& binary)
{
    const PeImage image(binary);
    std::set<std::string> names;
    const uint32_t exports = image.Directory(0);
    if (exports == 0)
        return names;
    // The export directory holds the number of names at 24 and the address of its table of 4-byte
    // name addresses at 32.
    const uint32_t count = image.U32At(exports + 24);
    const uint32_t nameTable = image.U32At(exports + 32);
    for (uint32_t i = 0; i < count; ++i)
        names.insert(image.TextAt(image.U32At(nameTable + 4 * i)));
    return names;
}

// Imports by ordinal carry no name; they show as "#" and the ordinal.
std::set<std::string> KrSymbolsImportedFrom(const std::string& binary, const std::string& libraryPath)
{
    const PeImage image(binary);
    std::set<std::string> names;
    const std::string library = LowerFileName(libraryPath);
    // Descriptors are 20 bytes each, and the array ends at one whose name address (offset 12) is
    // zero.
    for (uint32_t descriptor = image.Directory(1); descriptor != 0 && image.U32At(descriptor + 12) != 0;
         descriptor += 20)
    {
        if (LowerFileName(image.TextAt(image.U32At(descriptor + 12))) != library)
            continue;
        // Uses the lookup table at offset 0, or the address table at 16 when that address is zero.
        const uint32_t lookup = image.U32At(descriptor) != 0 ? image.U32At(descriptor) : image.U32At(descriptor + 16);
        for (uint32_t thunk = lookup; image.ThunkAt(thunk) != 0; thunk += image.ThunkSize())
        {
            const uint64_t entry = image.ThunkAt(thunk);
            // A named entry points at a 2-byte hint followed by the text, hence +2. An ordinal
            // entry keeps its ordinal in the low 16 bits.
            names.insert(entry & image.OrdinalFlag() ? "#" + std::to_string(entry & 0xFFFF)
                                                     : image.TextAt(uint32_t(entry) + 2));
        }
    }
    return names;
}
