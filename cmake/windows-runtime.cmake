# The compiler's runtime libraries for Windows. Qt's libraries are linked
# against them as DLLs, so every program that loads Qt must use the same ones;
# they are copied beside the programs in the build folder, where the programs
# and tests run, and scripts/windows.sh installs them beside crateview.exe.
set(CRATEVIEW_WINDOWS_RUNTIME)
foreach(dll libgcc_s_seh-1.dll libstdc++-6.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
    message(FATAL_ERROR "The compiler's runtime library ${dll} was not found.")
  endif()
  file(COPY ${path} DESTINATION ${PROJECT_BINARY_DIR})
  list(APPEND CRATEVIEW_WINDOWS_RUNTIME ${path})
endforeach()
