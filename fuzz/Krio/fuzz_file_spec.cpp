// File specifications made from outside text: paths in every form (UTF-8, Windows-style,
// relative, with ".."), put in a well-known folder, renamed and given a kind. Whatever the text,
// every accessor answers, the path keeps no '\' and splits into folder and file name, and errors
// come only as KrError (an unknown folder kind).
#include "KrCore/KrError.h"
#include "Krio/KrFileSpec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{
void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// What holds of any file specification.
void CheckFileSpec(const KrFileSpec& fileSpec)
{
    const KrString path = fileSpec.Path();
    Check(path.FindLastChar('\\') < 0);
    Check(fileSpec.Folder() + fileSpec.FileName() == path);
    Check(fileSpec.NativePath().Length() == path.Length());
    const KrString baseName = fileSpec.BaseName();
    Check(baseName.Length() <= fileSpec.FileName().Length());
    KrFileSpec::IsAbsolute(path);
    path.ToUtf16();
}
}

// The first byte picks the folder kind (0 none, 1 to 18, some refused) and the kind to give the
// file; the rest is the path, then after a line end the new file name.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int32_t folderKind = data[0] % 19;
    const int32_t kind = data[0] / 19;
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const size_t lineEnd = rest.find('\n');
    const std::string path = rest.substr(0, lineEnd);
    const std::string fileName = lineEnd == std::string::npos ? std::string() : rest.substr(lineEnd + 1);
    try
    {
        KrFileSpec fileSpec(KrString(path.data(), int32_t(path.size()), false), folderKind);
        CheckFileSpec(fileSpec);
        const KrFileSpec copy = fileSpec;
        Check(copy.Path() == fileSpec.Path() && copy.Type() == fileSpec.Type() && copy.Creator() == fileSpec.Creator());
        fileSpec.SetFileName(KrString(fileName.data(), int32_t(fileName.size()), false));
        CheckFileSpec(fileSpec);
        fileSpec.SetKind(kind);
        CheckFileSpec(fileSpec);
    }
    catch (const KrError&)
    {
    }
    return 0;
}
