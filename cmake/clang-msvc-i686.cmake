# 32-bit Windows with clang's Microsoft-ABI target: the plug-in that a host built with
# Microsoft's compiler loads (same tables, exceptions and return conventions). Headers are
# libc++'s and Wine's C runtime; the DLLs import the C runtime from the universal CRT and
# vcruntime140.dll, as Microsoft's own DLLs do. The little that Microsoft's static runtime would
# add comes from cmake/msvc-runtime/.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(kr_msvc_target i686-pc-windows-msvc)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${kr_msvc_target})
set(CMAKE_CXX_COMPILER_TARGET ${kr_msvc_target})
set(CMAKE_AR llvm-ar-14 CACHE FILEPATH "")
set(CMAKE_RANLIB llvm-ranlib-14 CACHE FILEPATH "")
set(CMAKE_RC_COMPILER llvm-rc-14 CACHE FILEPATH "")

# Where the headers and the C runtime's import libraries come from (Debian's libc++-14-dev
# and libwine-dev:i386).
set(KR_LIBCXX_INCLUDE_DIR /usr/lib/llvm-14/include/c++/v1)
set(KR_WINE_INCLUDE_DIR /usr/include/wine/wine)
set(KR_WINE_IMPORT_LIB_DIR /usr/lib/i386-linux-gnu/wine/i386-windows)
set(KR_LLVM_DLLTOOL llvm-dlltool-14)
set(KR_LLVM_NM llvm-nm-14)

# libc++ as headers only, linked into each module (no DLL imports), with its own exception
# classes (not vcruntime's headers, which Wine lacks); every template instantiated where used,
# so nothing of libc++'s compiled part is needed beyond those classes.
# Wine's headers in the universal CRT's flavour, with wchar_t as the system's WCHAR, and what
# they lack beside Microsoft's (msvc-runtime/include).
# SSE2 arithmetic, as Microsoft's compiler does.
set(kr_msvc_flags "-isystem ${CMAKE_CURRENT_LIST_DIR}/msvc-runtime/include -isystem ${KR_WINE_INCLUDE_DIR}/msvcrt -isystem ${KR_WINE_INCLUDE_DIR}/windows -D_LIBCPP_NO_VCRUNTIME -D_LIBCPP_DISABLE_EXTERN_TEMPLATE -D_UCRT -DWINE_UNICODE_NATIVE -msse2 -mfpmath=sse")
set(CMAKE_C_FLAGS_INIT "${kr_msvc_flags}")
set(CMAKE_CXX_FLAGS_INIT "-isystem ${KR_LIBCXX_INCLUDE_DIR} -D_LIBCPP_DISABLE_VISIBILITY_ANNOTATIONS ${kr_msvc_flags}")

# CMake links through clang with lld-link, no default libraries: every module names what it
# imports (cmake/msvc-runtime). lld-link 16, because 14's export table starts at ordinal 0 with
# an empty entry.
set(kr_msvc_link_flags "-fuse-ld=lld-link-16 -Wl,/nodefaultlib -Wl,/safeseh -Wl,/errorlimit:0")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${kr_msvc_link_flags}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${kr_msvc_link_flags}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${kr_msvc_link_flags}")

# The C runtime is chosen by cmake/msvc-runtime, not by CMake's runtime-library flags.
set(CMAKE_MSVC_RUNTIME_LIBRARY "")
set(CMAKE_C_STANDARD_LIBRARIES "" CACHE STRING "")
set(CMAKE_CXX_STANDARD_LIBRARIES "" CACHE STRING "")

# The compiler checks cannot link before the runtime support exists.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine)
