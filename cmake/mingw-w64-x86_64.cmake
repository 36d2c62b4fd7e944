# Cross build for 64-bit Windows with Debian's mingw-w64 compilers.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_zarvel_mingw x86_64-w64-mingw32)
# The -posix compilers: the default -win32 ones have no std::thread or std::mutex.
set(CMAKE_C_COMPILER ${_zarvel_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_zarvel_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${_zarvel_mingw}-windres)
# windres preprocesses resource scripts with the same compiler as the sources.
set(CMAKE_RC_FLAGS "--preprocessor=${_zarvel_mingw}-gcc-posix --preprocessor-arg=-E --preprocessor-arg=-xc-header --preprocessor-arg=-DRC_INVOKED" CACHE STRING "" FORCE)

# Libraries come from the mingw-w64 sysroot and from the static builds of
# scripts/windows-deps; programs (the host's tools) from the host.
get_filename_component(_zarvel_top ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
set(ZARVEL_WINDOWS_DEPS ${_zarvel_top}/build/windows-deps/prefix CACHE PATH "Static Windows libraries of scripts/windows-deps")
set(CMAKE_FIND_ROOT_PATH /usr/${_zarvel_mingw} ${ZARVEL_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Debian's mingw zlib comes as a static archive and an import library: the archive.
set(ZLIB_USE_STATIC_LIBS ON)

# pkg-config answers for the Windows libraries only, with their private dependencies.
set(ENV{PKG_CONFIG_LIBDIR} ${ZARVEL_WINDOWS_DEPS}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
set(PKG_CONFIG_ARGN --static)

# The C and C++ run-times and winpthread linked into every program and library: one
# depending on their DLLs does not start under wine.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -static)
set(CMAKE_MODULE_LINKER_FLAGS_INIT -static)
