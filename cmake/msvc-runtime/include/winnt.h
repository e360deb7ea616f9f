/* Wine's <winnt.h>, whose 32-bit branch for Microsoft's compiler defines the 64-bit interlocked
   functions inline under names that clang already has as builtins: they are defined under
   other names here, and callers get clang's builtins. */
#pragma once
#define _InterlockedAnd64 KrWine_InterlockedAnd64
#define _InterlockedCompareExchangePointer KrWine_InterlockedCompareExchangePointer
#define _InterlockedDecrement64 KrWine_InterlockedDecrement64
#define _InterlockedExchangeAdd64 KrWine_InterlockedExchangeAdd64
#define _InterlockedExchangePointer KrWine_InterlockedExchangePointer
#define _InterlockedIncrement64 KrWine_InterlockedIncrement64
#define _InterlockedOr64 KrWine_InterlockedOr64
#define _InterlockedXor64 KrWine_InterlockedXor64
#include_next <winnt.h>
#undef _InterlockedAnd64
#undef _InterlockedCompareExchangePointer
#undef _InterlockedDecrement64
#undef _InterlockedExchangeAdd64
#undef _InterlockedExchangePointer
#undef _InterlockedIncrement64
#undef _InterlockedOr64
#undef _InterlockedXor64
