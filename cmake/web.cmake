# The browser build (Emscripten): Allegro on its SDL backend and the image and font libraries,
# built by third_party/build-web into the folder QUIVARA_WEB_LIBS names. They stand in for the
# pkg-config modules of the desktop build under the same target names, so that the game's
# sources and targets are the same on both.
set(QUIVARA_WEB_LIBS "" CACHE PATH "Folder of the browser build's libraries (third_party/build-web)")
if(NOT EXISTS "${QUIVARA_WEB_LIBS}/built")
    message(FATAL_ERROR "quivara: no browser libraries in '${QUIVARA_WEB_LIBS}'; "
        "configure with -DQUIVARA_WEB_LIBS=$(third_party/build-web)")
endif()
# quivara_web_libraries(<PREFIX>): PkgConfig::<PREFIX> from that folder, for the modules the
# desktop build asks pkg-config for (cmake/pkg_libraries.cmake calls it under Emscripten).
function(quivara_web_libraries prefix)
    set(lib "${QUIVARA_WEB_LIBS}/lib")
    if(prefix STREQUAL "ALLEGRO")
        set(libraries "${lib}/liballegro_monolith-static.a;${lib}/libfreetype.a;${lib}/libSDL2.a")
    elseif(prefix STREQUAL "LIBPNG")
        set(libraries "${lib}/libpng16.a;${lib}/libz.a")
    elseif(prefix STREQUAL "LIBJPEG")
        set(libraries "${lib}/libjpeg.a")
    elseif(prefix STREQUAL "FREETYPE")
        set(libraries "${lib}/libfreetype.a")
    else()
        message(FATAL_ERROR "quivara: the browser build has no library for ${prefix}")
    endif()
    add_library(PkgConfig::${prefix} INTERFACE IMPORTED)
    set_target_properties(PkgConfig::${prefix} PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES "${QUIVARA_WEB_LIBS}/include;${QUIVARA_WEB_LIBS}/include/freetype2"
        INTERFACE_LINK_LIBRARIES "${libraries}")
    set(${prefix}_INCLUDE_DIRS "${QUIVARA_WEB_LIBS}/include" PARENT_SCOPE)
endfunction()

# The link of a program shown in a page: <target>.js, .wasm and .data, the data holding the
# files named by the given --preload-file arguments (`from@to`). Allegro draws through WebGL with
# client-side arrays, which FULL_ES2 emulates, and needs none of the browser's optional
# extensions: they are not all switched on at the start, which takes a phone a good part of the
# time it needs to make the display. The link optimises for size (-Os: the pictures' decoders
# keep the -O3 they were compiled with) and minifies the .js.
function(quivara_web_page target)
    set_target_properties(${target} PROPERTIES SUFFIX ".js")
    target_link_options(${target} PRIVATE -Os
        -sFULL_ES2=1 -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0 -sALLOW_MEMORY_GROWTH=1
        -sENVIRONMENT=web -sTEXTDECODER=2)
    foreach(files IN LISTS ARGN)
        target_link_options(${target} PRIVATE "SHELL:--preload-file \"${files}\"")
    endforeach()
endfunction()

# The game's link: quivara.js, quivara.wasm and quivara.data (the files of img/ at /img, where
# the game looks for them). ASYNCIFY lets the game's waits and start-up's loads give the page
# back to the browser (event_wait.cpp); only the functions on the way to those (the list in
# web_asyncify_only.txt) are rebuilt for it, since every other one would grow by half for
# nothing.
set(QUIVARA_IMG_DIR "${CMAKE_SOURCE_DIR}/img" CACHE PATH "Folder of the game's files")
function(quivara_web_game target)
    quivara_web_page(${target} "${QUIVARA_IMG_DIR}@/img")
    target_link_options(${target} PRIVATE -sASYNCIFY
        "-sASYNCIFY_ONLY=@${CMAKE_SOURCE_DIR}/cmake/web_asyncify_only.txt")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
        "${CMAKE_SOURCE_DIR}/cmake/web_asyncify_only.txt")
endfunction()

# print_draw for Node: the draw of the browser's rand, for the tests (one file, the wasm inside).
function(quivara_web_print_draw)
    add_executable(print_draw ${CMAKE_SOURCE_DIR}/tests/support/print_draw.cpp)
    target_link_libraries(print_draw PRIVATE quivara_model)
    set_target_properties(print_draw PROPERTIES SUFFIX ".js"
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
    target_link_options(print_draw PRIVATE -sENVIRONMENT=node -sSINGLE_FILE=1)
endfunction()
