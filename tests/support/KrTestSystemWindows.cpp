#include "KrTestSystem.h"

#include <windows.h>

#include <stdlib.h>

#include <string>

namespace
{
std::wstring Wide(const char* text)
{
    const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length > 0 ? length : 1), L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_UTF8, 0, text, -1, &wide[0], length);
    wide.resize(wide.size() - 1);
    return wide;
}
}

void KrSetEnvironmentVariable(const char* name, const char* value)
{
    // UTF-8 values reach the system intact through the wide call, which sets the C library's
    // copy and the system's; an empty value removes the variable.
    _wputenv_s(Wide(name).c_str(), value != nullptr ? Wide(value).c_str() : L"");
}

bool KrFilePermissionBitsExist()
{
    return false;
}
