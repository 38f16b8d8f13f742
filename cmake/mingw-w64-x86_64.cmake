# Cross-compiles for Windows x64 with Debian's mingw-w64 (the posix thread
# model, for std::thread and std::mutex). Programs run under wine64.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TL_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TL_MINGW_TRIPLE}-windres)
set(CMAKE_OBJDUMP ${TL_MINGW_TRIPLE}-objdump)

set(CMAKE_FIND_ROOT_PATH /usr/${TL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Everything linked in: the plug-ins and test programs import system DLLs
# only, never the compiler's runtime DLLs, which a user's machine lacks.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# ctest runs the test programs through wine; the caller provides WINEPREFIX.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
