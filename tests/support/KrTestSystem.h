// What tests need from the operating system, one implementation per platform.
#pragma once

// Sets an environment variable of the test process, seen by the libraries it loaded and by the
// processes it starts; null removes it.
void KrSetEnvironmentVariable(const char* name, const char* value);
