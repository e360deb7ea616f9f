/* Static initialisers and atexit, kept per module as in Microsoft's runtime: a DLL's static
   objects end when it is unloaded, not when the process exits. */
#include <corecrt_startup.h>

#include "KrMsvcRuntime.h"

typedef void(__cdecl* KrInitializer)(void);

/* The compiler puts each initialiser in .CRT$XCU; the linker sorts the group between these. */
#pragma section(".CRT$XCA", read)
#pragma section(".CRT$XCZ", read)
__declspec(allocate(".CRT$XCA")) static const KrInitializer firstInitializer = 0;
__declspec(allocate(".CRT$XCZ")) static const KrInitializer lastInitializer = 0;

/* Every module carries the load-configuration record, for its safe exception handler table. */
#pragma comment(linker, "/include:__load_config_used")

static _onexit_table_t exitTable;

int __cdecl atexit(void(__cdecl* function)(void))
{
    return _register_onexit_function(&exitTable, (_onexit_t)function);
}

void KrMsvcStartModule(void)
{
    _initialize_onexit_table(&exitTable);
    for (const KrInitializer* entry = &firstInitializer + 1; entry < &lastInitializer; ++entry)
    {
        if (*entry != 0)
            (*entry)();
    }
}

void KrMsvcEndModule(void)
{
    KrMsvcEndThread();
    _execute_onexit_table(&exitTable);
}

/* Set when a module uses floating point; its value is only a marker. */
int _fltused = 0x9875;
