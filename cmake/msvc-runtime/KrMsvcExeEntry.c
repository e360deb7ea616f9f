/* The entry of every program: the universal CRT's arguments and environment, static objects
   around main, then the CRT's exit (its own atexit list and stdio). */
#include <corecrt_startup.h>
#include <stdlib.h>

#include "KrMsvcRuntime.h"

int __cdecl main(int argc, char** argv);

int __cdecl mainCRTStartup(void)
{
    _configure_narrow_argv(_crt_argv_unexpanded_arguments);
    _initialize_narrow_environment();
    KrMsvcStartModule();
    const int status = main(*__p___argc(), *__p___argv());
    KrMsvcEndModule();
    exit(status);
}
