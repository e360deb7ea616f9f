/* Wine's <time.h> with the universal CRT's struct timespec, which libc++'s thread support uses. */
#pragma once
#include_next <time.h>

struct timespec
{
    time_t tv_sec;
    long tv_nsec;
};
