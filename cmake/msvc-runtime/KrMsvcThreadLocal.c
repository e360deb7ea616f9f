/* Thread-local storage: the module's TLS directory, destructors of thread_local objects, and
   the guards of function-local statics, which the compiler initialises once across threads. */
#include <limits.h>
#include <stdlib.h>
#include <windows.h>

#include "KrMsvcRuntime.h"

/* The module's TLS template: the compiler's .tls$ sections sort between these two. */
ULONG _tls_index = 0;
#pragma section(".tls", read, write)
#pragma section(".tls$ZZZ", read, write)
__declspec(allocate(".tls")) static char tlsStart = 0;
__declspec(allocate(".tls$ZZZ")) static char tlsEnd = 0;

/* Callbacks that the loader calls at each thread's start and end, between these. */
#pragma section(".CRT$XLA", read)
#pragma section(".CRT$XLD", read)
#pragma section(".CRT$XLZ", read)
__declspec(allocate(".CRT$XLA")) static const PIMAGE_TLS_CALLBACK firstTlsCallback = 0;
__declspec(allocate(".CRT$XLZ")) __attribute__((used)) static const PIMAGE_TLS_CALLBACK lastTlsCallback = 0;

const IMAGE_TLS_DIRECTORY32 _tls_used = {
    .StartAddressOfRawData = (DWORD)&tlsStart,
    .EndAddressOfRawData = (DWORD)&tlsEnd,
    .AddressOfIndex = (DWORD)&_tls_index,
    .AddressOfCallBacks = (DWORD)(&firstTlsCallback + 1),
};

/* The compiler reads the thread's TLS array at this offset of fs. */
__asm__(".globl __tls_array\n\t.set __tls_array, 0x2c");

/* thread_local destructors, per thread, newest first. */
typedef void(__cdecl* KrThreadDestructor)(void);
typedef struct KrThreadDestructorEntry
{
    KrThreadDestructor destructor;
    struct KrThreadDestructorEntry* next;
} KrThreadDestructorEntry;
static __declspec(thread) KrThreadDestructorEntry* threadDestructors = 0;

int __cdecl __tlregdtor(KrThreadDestructor destructor)
{
    KrThreadDestructorEntry* entry = malloc(sizeof *entry);
    if (entry == 0)
        return -1;
    entry->destructor = destructor;
    entry->next = threadDestructors;
    threadDestructors = entry;
    return 0;
}

void KrMsvcEndThread(void)
{
    while (threadDestructors != 0)
    {
        KrThreadDestructorEntry* entry = threadDestructors;
        threadDestructors = entry->next;
        entry->destructor();
        free(entry);
    }
}

/* The unloading thread's destructors run with the module's end (KrMsvcEndModule). */
static void NTAPI EndThread(PVOID module, DWORD reason, PVOID reserved)
{
    (void)module;
    (void)reserved;
    if (reason == DLL_THREAD_DETACH)
        KrMsvcEndThread();
}
__declspec(allocate(".CRT$XLD")) __attribute__((used)) static const PIMAGE_TLS_CALLBACK endThreadCallback = EndThread;

/* Guards of function-local statics: 0 not begun, -1 being initialised, else the epoch at which
   the initialisation ended. The compiler calls the header when the guard is above the thread's
   epoch, initialises when the header left it at -1, then calls the footer (abort on a throw). */
enum { kGuardNotBegun = 0, kGuardBusy = -1 };

__declspec(thread) int _Init_thread_epoch = INT_MIN;
static int initEpoch = INT_MIN;
static SRWLOCK initLock = SRWLOCK_INIT;
static CONDITION_VARIABLE initDone = CONDITION_VARIABLE_INIT;

void __cdecl _Init_thread_header(int* guard)
{
    AcquireSRWLockExclusive(&initLock);
    while (*guard == kGuardBusy)
        SleepConditionVariableSRW(&initDone, &initLock, INFINITE, 0);
    if (*guard == kGuardNotBegun)
        *guard = kGuardBusy;
    else
        _Init_thread_epoch = initEpoch;
    ReleaseSRWLockExclusive(&initLock);
}

void __cdecl _Init_thread_footer(int* guard)
{
    AcquireSRWLockExclusive(&initLock);
    *guard = ++initEpoch;
    _Init_thread_epoch = initEpoch;
    ReleaseSRWLockExclusive(&initLock);
    WakeAllConditionVariable(&initDone);
}

void __cdecl _Init_thread_abort(int* guard)
{
    AcquireSRWLockExclusive(&initLock);
    *guard = kGuardNotBegun;
    ReleaseSRWLockExclusive(&initLock);
    WakeAllConditionVariable(&initDone);
}
