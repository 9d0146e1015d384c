# Cross-compiling for 64-bit Windows with Debian's mingw-w64 toolchain.
#
# The -posix compilers: Debian's default x86_64-w64-mingw32-g++ uses the win32
# thread model, which has no std::thread. The programs and the build-time
# tools run under Wine, the tools during the build itself. FOUCAULT_WINDOWS_PREFIX
# is the folder the libraries were built into (scripts/build-windows.sh).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(FOUCAULT_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${FOUCAULT_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${FOUCAULT_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${FOUCAULT_MINGW}-windres)
set(CMAKE_CROSSCOMPILING_EMULATOR wine)

if(NOT FOUCAULT_WINDOWS_PREFIX AND DEFINED ENV{FOUCAULT_WINDOWS_PREFIX})
  set(FOUCAULT_WINDOWS_PREFIX "$ENV{FOUCAULT_WINDOWS_PREFIX}")
endif()
set(FOUCAULT_WINDOWS_PREFIX "${FOUCAULT_WINDOWS_PREFIX}" CACHE PATH
    "Folder holding the Windows builds of the libraries")
# try_compile projects see the same prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES FOUCAULT_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH "${FOUCAULT_WINDOWS_PREFIX}" /usr/${FOUCAULT_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the prefix's .pc files only, never the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} "${FOUCAULT_WINDOWS_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
