# The portable Linux build: the game compiled and linked in the Debian 11 tree that
# third_party/build-linux made, against its static Allegro, libpng, libjpeg-turbo and FreeType,
# with libstdc++ and libgcc taken in as well. Left shared is what every desktop has under the
# same names: glibc (2.31 or later), zlib, the X11 client libraries and libGL.
#   cmake -S . -B build/linux -DCMAKE_TOOLCHAIN_FILE=cmake/linux_static.cmake \
#         -DQUIVARA_LINUX_LIBRARIES="$(third_party/build-linux | tail -1)"
# CMake runs on the host. The compilers it is given run in the tree (third_party/linux-chroot),
# which sees the sources, the build folder and CMake's own modules (whose sources CMake's checks
# compile) at their own paths, and itself at its own path on the host: so every path CMake or
# pkg-config names is right on both sides.
set(QUIVARA_LINUX_STATIC ON)
if(NOT QUIVARA_LINUX_LIBRARIES OR NOT EXISTS "${QUIVARA_LINUX_LIBRARIES}/built")
    message(FATAL_ERROR "quivara: QUIVARA_LINUX_LIBRARIES must name the folder that "
        "third_party/build-linux prints (now: '${QUIVARA_LINUX_LIBRARIES}')")
endif()
set(QUIVARA_LINUX_ROOT "${QUIVARA_LINUX_LIBRARIES}/root")
# CMake splits pkg-config's answers at spaces, and the compilers' scripts below quote paths in
# single quotes.
foreach(path "${QUIVARA_LINUX_LIBRARIES}" "${CMAKE_SOURCE_DIR}" "${CMAKE_BINARY_DIR}")
    if(path MATCHES "[ ']")
        message(FATAL_ERROR "quivara: the portable Linux build needs paths without spaces or "
            "quotes, not '${path}' (the libraries' folder is under XDG_CACHE_HOME)")
    endif()
endforeach()

# The compilers: small scripts in the build folder, written by the top project at each configure
# (a try_compile project uses the same ones).
get_property(quivara_in_try_compile GLOBAL PROPERTY IN_TRY_COMPILE)
if(NOT quivara_in_try_compile)
    set(QUIVARA_LINUX_TOOLS "${CMAKE_BINARY_DIR}/linux-tools")
    get_filename_component(quivara_runner "${CMAKE_CURRENT_LIST_DIR}/../third_party/linux-chroot"
        ABSOLUTE)
    foreach(tool gcc g++)
        file(WRITE "${QUIVARA_LINUX_TOOLS}/new/${tool}" "#!/bin/sh
exec '${quivara_runner}' run --self --bind '${CMAKE_SOURCE_DIR}' --bind '${CMAKE_BINARY_DIR}' \\
    --bind '${CMAKE_ROOT}' '${QUIVARA_LINUX_ROOT}' \\
    \${SOURCE_DATE_EPOCH:+SOURCE_DATE_EPOCH=\"\$SOURCE_DATE_EPOCH\"} \\
    -- ${tool} \"\$@\"
")
        file(COPY "${QUIVARA_LINUX_TOOLS}/new/${tool}" DESTINATION "${QUIVARA_LINUX_TOOLS}"
            FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                             WORLD_READ WORLD_EXECUTE)
    endforeach()
    file(REMOVE_RECURSE "${QUIVARA_LINUX_TOOLS}/new")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUIVARA_LINUX_LIBRARIES QUIVARA_LINUX_TOOLS)
set(CMAKE_C_COMPILER "${QUIVARA_LINUX_TOOLS}/gcc")
set(CMAKE_CXX_COMPILER "${QUIVARA_LINUX_TOOLS}/g++")

# Libraries and headers from the tree only, never the host's; programs (Python) from the host.
set(CMAKE_FIND_ROOT_PATH "${QUIVARA_LINUX_ROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The host's pkg-config reads the tree's .pc files, and names their folders as the host sees
# them; the tree's system folders it leaves out, as the compiler searches them anyway (and a
# -isystem of /usr/include would break the C++ headers' #include_next).
set(quivara_lib "${QUIVARA_LINUX_ROOT}/usr/lib")
string(JOIN ":" quivara_pc "${QUIVARA_LINUX_ROOT}/opt/quivara/lib/pkgconfig"
    "${quivara_lib}/x86_64-linux-gnu/pkgconfig" "${QUIVARA_LINUX_ROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_LIBDIR} "${quivara_pc}")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${QUIVARA_LINUX_ROOT}")
set(ENV{PKG_CONFIG_SYSTEM_INCLUDE_PATH} "${QUIVARA_LINUX_ROOT}/usr/include")
set(ENV{PKG_CONFIG_SYSTEM_LIBRARY_PATH} "${quivara_lib}/x86_64-linux-gnu:${quivara_lib}")

# libstdc++ and libgcc inside the game; a shared library that the game does not call (Allegro's
# list names GLU, GLX and Xext too) is left out.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libstdc++ -static-libgcc -Wl,--as-needed")
# No run path: the tree's folders mean nothing on a player's machine.
set(CMAKE_SKIP_RPATH ON)
