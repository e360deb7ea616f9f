/*
 * POSIX side of the test system: setenv and unsetenv, with enforced permission bits.
 */
#include "KrTestSystem.h"

#include <stdlib.h>

void KrSetEnvironmentVariable(const char* name, const char* value)
{
    if (value != nullptr)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

bool KrFilePermissionBitsExist()
{
    return true;
}
