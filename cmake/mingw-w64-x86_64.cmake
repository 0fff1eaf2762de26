# Cross build for 64-bit Windows with Debian's mingw-w64 (posix threads);
# the results run under wine.  Linked statically but for SDL2.dll, so that
# the executable needs nothing of the compiler's beside it: -static takes
# every -l library from its archive (the C++ runtime, winpthread), while
# SDL 2 comes through its import library, which CMake names by its path.
# (Forcing all of winpthread in would also bring its version resource,
# which Explorer would show as the program's.)
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
find_program(TESSAL2_WINE NAMES wine64 wine PATHS /usr/lib/wine)  # Debian keeps wine64 there
if(TESSAL2_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TESSAL2_WINE})
endif()
