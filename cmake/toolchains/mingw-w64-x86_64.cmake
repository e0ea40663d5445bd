# SPDX-License-Identifier: MIT
# Cross-builds the Windows console program (64-bit) with MinGW-w64:
#   cmake --preset mingw && cmake --build --preset mingw
# or: cmake -S . -B <dir> --toolchain cmake/toolchains/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_mingw_triple x86_64-w64-mingw32)
find_program(CMAKE_CXX_COMPILER NAMES ${_mingw_triple}-g++ ${_mingw_triple}-g++-win32 ${_mingw_triple}-g++-posix
             REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${_mingw_triple}-gcc ${_mingw_triple}-gcc-win32 ${_mingw_triple}-gcc-posix)
find_program(CMAKE_RC_COMPILER NAMES ${_mingw_triple}-windres)

# Headers and libraries come from the target's tree only; build tools
# from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${_mingw_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained .exe: the C++ and GCC runtimes are linked in, so the
# program runs on a Windows machine without the MinGW DLLs beside it; it
# imports only KERNEL32.dll and msvcrt.dll (tests/windows checks the list).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
