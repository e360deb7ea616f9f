#include "KrTestSystem.h"
#include "KrTestWindowsText.h"

#include <windows.h>

#include <stdlib.h>

#include <string>

void KrSetEnvironmentVariable(const char* name, const char* value)
{
    // UTF-8 values reach the system intact through the wide call, which sets the C library's
    // copy and the system's; an empty value removes the variable.
    _wputenv_s(KrTestWide(name).c_str(), value != nullptr ? KrTestWide(value).c_str() : L"");
}

bool KrFilePermissionBitsExist()
{
    return false;
}
