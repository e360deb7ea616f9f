/* The entry of every DLL: static objects begin at load and end at unload; there is no DllMain. */
#include <windows.h>

#include "KrMsvcRuntime.h"

BOOL WINAPI _DllMainCRTStartup(HINSTANCE module, DWORD reason, LPVOID reserved)
{
    (void)module;
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH)
        KrMsvcStartModule();
    else if (reason == DLL_PROCESS_DETACH)
        KrMsvcEndModule();
    return TRUE;
}
