# Cross build of the Win32 console program (talyw.exe) with mingw-w64: x86_64,
# posix threads, linked statically so that the program needs no DLLs. The unit
# tests run under Wine through the cross-compiling emulator.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Wine runs the test programs (CTest and the test discovery go through the
# emulator). WINEDEBUG=-all always: Wine's own diagnostics would otherwise mix
# into the standard error that the tests compare.
find_program(TALY_WINE NAMES wine wine64)
if(TALY_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR env WINEDEBUG=-all ${TALY_WINE})
endif()

# The unit tests link the Win32 platform layer.
set(TALY_TEST_PLATFORM taly_platform_win32 CACHE STRING "platform library the unit tests use")
