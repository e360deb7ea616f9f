// What tests need from the operating system, one implementation per platform.
#pragma once

// Sets an environment variable of the test process, seen by the libraries it loaded and by the
// processes it starts; null removes it.
void KrSetEnvironmentVariable(const char* name, const char* value);

// Whether files carry POSIX permission bits (rwx for owner, group and others) that the system
// enforces; Windows knows only a read-only attribute.
bool KrFilePermissionBitsExist();
