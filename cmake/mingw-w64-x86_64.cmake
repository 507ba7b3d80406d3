# Cross-building for 64-bit Windows with Debian's mingw-w64 (GCC, POSIX
# threads). Programs are run through Wine wherever the build or CTest runs
# them. The libraries built for Windows by scripts/windows.sh are found
# through CMAKE_PREFIX_PATH.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# scripts/windows.sh adds the folders of the libraries it built.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# zlib is linked into the programs; the compiler's runtime libraries are
# DLLs, shared with Qt's (see cmake/windows-runtime.cmake).
set(ZLIB_USE_STATIC_LIBS ON)

# Wine of the build's own (a prefix beside it), quiet and without a display,
# however the build or CTest is started.
find_program(CRATEVIEW_WINE wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${CMAKE_BINARY_DIR}/wine WINEDEBUG=-all
  WINEDLLOVERRIDES=mscoree,mshtml= DISPLAY= ${CRATEVIEW_WINE})

# GCC 12 reports overlapping copies inside std::string's operator+ when it
# optimizes (GCC bug 105329): a false alarm in the library's own code, which
# warnings-as-errors would turn into a failed build.
set(CMAKE_CXX_FLAGS_INIT "-Wno-restrict")

# The tests are listed when CTest runs, not while building: a build needs no Wine.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
