# The runtime of the Microsoft-ABI build (cmake/clang-msvc-i686.cmake): import libraries for the
# DLLs every module may import from, and the small static part of Microsoft's runtime that the
# link asks for (README.md beside this file says what each piece is and why it is here).

# Import libraries made with llvm-dlltool from the names in Wine's: its own import objects
# carry no safe-exception-handler mark, so /safeseh would refuse them.
set(kr_import_dir ${CMAKE_BINARY_DIR}/msvc-runtime)
file(MAKE_DIRECTORY ${kr_import_dir})
# vcruntime140 first: what it exports (the C++ exception machinery, memcpy and kin) is imported
# from it and not from ucrtbase, as a module built by Microsoft's tools does.
set(kr_import_dlls vcruntime140 ucrtbase kernel32 user32 mscms)
set(kr_vcruntime_names "")
foreach(dll ${kr_import_dlls})
  set(wine_lib ${KR_WINE_IMPORT_LIB_DIR}/lib${dll}.a)
  execute_process(COMMAND ${KR_LLVM_NM} --defined-only ${wine_lib}
                  OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "Cannot read ${wine_lib}: install libwine-dev:i386")
  endif()
  # "__imp__Name@8" is imported as Name@8; the C symbol's leading underscore is dlltool's to add.
  string(REGEX MATCHALL "__imp__[^\n]+" imports "${symbols}")
  list(TRANSFORM imports REPLACE "^__imp__" "")
  list(REMOVE_DUPLICATES imports)
  if(dll STREQUAL "vcruntime140")
    set(kr_vcruntime_names ${imports})
  elseif(dll STREQUAL "ucrtbase")
    list(REMOVE_ITEM imports ${kr_vcruntime_names})
  endif()
  list(JOIN imports "\n" exports)
  file(WRITE ${kr_import_dir}/${dll}.def "LIBRARY ${dll}.dll\nEXPORTS\n${exports}\n")
  execute_process(COMMAND ${KR_LLVM_DLLTOOL} -m i386 -k -d ${kr_import_dir}/${dll}.def
                          -l ${kr_import_dir}/${dll}.lib
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "llvm-dlltool failed on ${kr_import_dir}/${dll}.def")
  endif()
endforeach()

# ntdll.dll only for the compiler's 64-bit division helpers, named in ntdll.def.
execute_process(COMMAND ${KR_LLVM_DLLTOOL} -m i386 -d ${CMAKE_CURRENT_LIST_DIR}/ntdll.def
                        -l ${kr_import_dir}/ntdll.lib
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "llvm-dlltool failed on ${CMAKE_CURRENT_LIST_DIR}/ntdll.def")
endif()

add_library(KrMsvcRuntime STATIC
  ${CMAKE_CURRENT_LIST_DIR}/KrMsvcRuntime.h
  ${CMAKE_CURRENT_LIST_DIR}/KrMsvcStartup.c
  ${CMAKE_CURRENT_LIST_DIR}/KrMsvcDllEntry.c
  ${CMAKE_CURRENT_LIST_DIR}/KrMsvcExeEntry.c
  ${CMAKE_CURRENT_LIST_DIR}/KrMsvcLoadConfig.c
  ${CMAKE_CURRENT_LIST_DIR}/KrMsvcStack.c
  ${CMAKE_CURRENT_LIST_DIR}/KrMsvcThreadLocal.c
  ${CMAKE_CURRENT_LIST_DIR}/KrMsvcNew.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KrMsvcExceptions.cpp)

link_directories(${kr_import_dir})
# Every module links the support and may import from these; lld-link takes only what is used.
link_libraries(KrMsvcRuntime ${kr_import_dlls} ntdll)
