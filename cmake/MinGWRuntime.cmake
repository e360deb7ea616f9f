# The GCC runtime DLLs that MinGW-w64 programs and DLLs share: the unwinder (through which
# exceptions cross from one module into another) and the threads library it needs. They are
# copied beside the programs, where Windows finds them, and beside the build's own tools.
foreach(runtime libgcc_s_dw2-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
                  OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${found}")
    message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not know where ${runtime} is")
  endif()
  foreach(folder ${CMAKE_RUNTIME_OUTPUT_DIRECTORY} ${CMAKE_BINARY_DIR}/tools)
    file(COPY ${found} DESTINATION ${folder})
  endforeach()
endforeach()
