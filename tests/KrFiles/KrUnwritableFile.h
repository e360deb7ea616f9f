// A creator of new files beside a target for KrPlatformSetFileCreator: the file is made, but no
// byte can be written to it, as on a full disk.
#pragma once

#include "KrPlatform/KrPlatform.h"

#include <cstdio>
#include <string>

inline std::FILE* KrCreateUnwritableFile(const std::string& target, std::string& created)
{
    KrPlatformSetFileCreator(nullptr);
    std::FILE* real = KrPlatformCreateFileBeside(target, created);
    KrPlatformSetFileCreator(KrCreateUnwritableFile);
    if (real == nullptr)
        return nullptr;
    std::fclose(real);
    return KrPlatformOpenFile(created, "rb");
}
