# quivara.exe and print_draw.exe for 64-bit Windows, cross-built with mingw-w64
# (cmake/toolchain-mingw64.cmake) against the static libraries of third_party/build-win64.
# quivara.exe needs no DLL beside it: -static takes libstdc++, libgcc and winpthread in too.

if(NOT TARGET quivara)
    return()
endif()
enable_language(RC)

# The copyright line and the publisher, as in the Debian package's copyright file.
set(QUIVARA_PUBLISHER "Quivara developers")
set(QUIVARA_COPYRIGHT "Copyright 2025 ${QUIVARA_PUBLISHER}")
set(QUIVARA_VERSION4 "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
string(REPLACE "." "," QUIVARA_VERSION_COMMAS "${QUIVARA_VERSION4}")

# The start-up failure's message box.
quivara_pkg_libraries(ALLEGRO_DIALOG allegro_dialog-5)
target_link_libraries(quivara_platform PRIVATE PkgConfig::ALLEGRO_DIALOG)
# Allegro's headers declare its functions for a static library only when told.
target_compile_definitions(quivara PRIVATE ALLEGRO_STATICLINK)
target_compile_definitions(quivara_platform PRIVATE ALLEGRO_STATICLINK)
# A window program (no console window); no time stamp in the PE header, so that two builds of
# one commit give the same bytes.
target_link_options(quivara PRIVATE -static -mwindows -Wl,--no-insert-timestamp)
set_target_properties(quivara PROPERTIES OUTPUT_NAME quivara SUFFIX .exe)

# The icon: every size the art tool made, 16 to 256, each a PNG entry of one .ico.
set(QUIVARA_ICO_SIZES 16 24 32 48 64 128 256)
set(QUIVARA_ICO_PNGS "")
foreach(size IN LISTS QUIVARA_ICO_SIZES)
    set(icon "${QUIVARA_ICON_DIR}/${size}x${size}/quivara.png")
    if(EXISTS "${icon}")
        list(APPEND QUIVARA_ICO_PNGS "${icon}")
    endif()
endforeach()
set(QUIVARA_WINDOWS_DIR "${CMAKE_SOURCE_DIR}/packaging/windows")
set(QUIVARA_ICO "${CMAKE_BINARY_DIR}/generated/quivara.ico")
add_custom_command(OUTPUT "${QUIVARA_ICO}"
    COMMAND "${Python3_EXECUTABLE}" "${QUIVARA_WINDOWS_DIR}/make_ico.py" "${QUIVARA_ICO}"
        ${QUIVARA_ICO_PNGS}
    DEPENDS "${QUIVARA_WINDOWS_DIR}/make_ico.py" ${QUIVARA_ICO_PNGS}
    COMMENT "Making the game's Windows icon"
    VERBATIM)
set(QUIVARA_MANIFEST "${CMAKE_BINARY_DIR}/generated/quivara.exe.manifest")
configure_file("${QUIVARA_WINDOWS_DIR}/quivara.exe.manifest" "${QUIVARA_MANIFEST}" @ONLY)
configure_file("${QUIVARA_WINDOWS_DIR}/quivara.rc.in" "${CMAKE_BINARY_DIR}/generated/quivara.rc"
    @ONLY)
target_sources(quivara PRIVATE "${CMAKE_BINARY_DIR}/generated/quivara.rc")
set_source_files_properties("${CMAKE_BINARY_DIR}/generated/quivara.rc" PROPERTIES
    OBJECT_DEPENDS "${QUIVARA_ICO};${QUIVARA_MANIFEST}")
# The resource script is UTF-8 (the description's accents).
set(CMAKE_RC_FLAGS "${CMAKE_RC_FLAGS} -c 65001")

# print_draw.exe: the draw that Windows' rand makes, for the tests under Wine (a console program).
add_executable(print_draw tests/support/print_draw.cpp)
target_link_libraries(print_draw PRIVATE quivara_model)
target_link_options(print_draw PRIVATE -static -Wl,--no-insert-timestamp)
set_target_properties(print_draw PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# The licences that travel with the game (scripts/package-windows puts them in the zip and the
# installer): the libraries' own come with them from the cache.
file(WRITE "${CMAKE_BINARY_DIR}/windows-package.env"
    "version=${PROJECT_VERSION}\npublisher=\"${QUIVARA_PUBLISHER}\"\n"
    "libraries=\"${QUIVARA_WIN64_PREFIX}\"\n")
