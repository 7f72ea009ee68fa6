# Cross-building for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64-posix: the
# posix thread model, which C++ threads and Allegro's own threads both work with).
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake -DQUIVARA_WIN64_PREFIX=<libraries>
# QUIVARA_WIN64_PREFIX is the folder third_party/build-win64 filled with the static libraries.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(QUIVARA_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUIVARA_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUIVARA_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${QUIVARA_MINGW}-windres)
set(CMAKE_AR ${QUIVARA_MINGW}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${QUIVARA_MINGW}-gcc-ranlib-posix CACHE FILEPATH "")

# Libraries and headers come from the mingw sysroot (zlib: libz-mingw-w64-dev) and the
# libraries' folder only, never from the build machine; programs from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${QUIVARA_MINGW} ${QUIVARA_WIN64_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Static archives first: the game ships as one .exe with no DLL beside it.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a .lib)

# pkg-config reads the .pc files of the libraries and of the mingw sysroot (zlib) only.
if(QUIVARA_WIN64_PREFIX)
    set(ENV{PKG_CONFIG_LIBDIR}
        "${QUIVARA_WIN64_PREFIX}/lib/pkgconfig:/usr/${QUIVARA_MINGW}/lib/pkgconfig")
    set(ENV{PKG_CONFIG_PATH} "")
endif()
# The variable reaches try_compile projects too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUIVARA_WIN64_PREFIX)
