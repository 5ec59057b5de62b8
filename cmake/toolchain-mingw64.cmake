# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (POSIX threads, so
# std::thread and std::mutex work). Libraries are looked up only in the
# MinGW sysroot and in ORLUNE_WIN_PREFIX, the static libraries that
# scripts/build-windows builds from Debian's sources.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_triple}-windres)
set(CMAKE_AR /usr/bin/${_triple}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB /usr/bin/${_triple}-ranlib CACHE FILEPATH "")

# try_compile projects read this file again without the cache: keep the prefix
# in the environment as well.
if(NOT ORLUNE_WIN_PREFIX AND DEFINED ENV{ORLUNE_WIN_PREFIX})
  set(ORLUNE_WIN_PREFIX "$ENV{ORLUNE_WIN_PREFIX}")
endif()
if(ORLUNE_WIN_PREFIX)
  set(ENV{ORLUNE_WIN_PREFIX} "${ORLUNE_WIN_PREFIX}")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ORLUNE_WIN_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${_triple} ${ORLUNE_WIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config must see only the cross-built .pc files, and static linking needs
# their private dependencies too.
if(ORLUNE_WIN_PREFIX)
  set(ENV{PKG_CONFIG_LIBDIR} "${ORLUNE_WIN_PREFIX}/lib/pkgconfig")
  set(ENV{PKG_CONFIG_PATH} "")
endif()
set(PKG_CONFIG_ARGN --static)

# One self-contained .exe: no libstdc++, libgcc or winpthread DLL to ship.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Test executables (and gtest's discovery) run under Wine.
get_filename_component(_orlune_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
if(EXISTS "${_orlune_root}/scripts/wine-run")
  set(CMAKE_CROSSCOMPILING_EMULATOR "${_orlune_root}/scripts/wine-run")
endif()
