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
# time it needs to make the display. The link optimises for size (-Oz), since every byte comes
# over the player's network, and minifies the .js, with Closure where scripts/package-web found
# it (QUIVARA_WEB_CLOSURE, handed to emcc as EM_CLOSURE_COMPILER).
# ASYNCIFY lets the page's waits and its picture loads give the page back to the browser
# (event_wait_page.cpp, picture_decode_page.cpp); only the functions on the way to those (the
# list in web_asyncify_only.txt) are rebuilt for it, since every other one would grow by half
# for nothing.
set(QUIVARA_WEB_CLOSURE "" CACHE FILEPATH "Closure's compiler for the page's JavaScript (none: not used)")
function(quivara_web_page target)
    set_target_properties(${target} PROPERTIES SUFFIX ".js")
    target_link_options(${target} PRIVATE -Oz
        -sFULL_ES2=1 -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0 -sALLOW_MEMORY_GROWTH=1
        -sENVIRONMENT=web -sTEXTDECODER=2 -sMALLOC=emmalloc -sASYNCIFY
        "-sASYNCIFY_ONLY=@${CMAKE_SOURCE_DIR}/cmake/web_asyncify_only.txt")
    # Closure renames what the page's scripts do not name. What the tests reach stays reachable
    # on Module: taking a file away (FS_unlink), and Emscripten's tables of GL objects and of
    # the page's event handlers (GL, JSEvents), which a lost context must leave as it found.
    target_link_options(${target} PRIVATE "-sEXPORTED_RUNTIME_METHODS=['FS_unlink','GL','JSEvents']")
    if(QUIVARA_WEB_CLOSURE)
        target_link_options(${target} PRIVATE --closure 1)
        set_property(TARGET ${target} PROPERTY RULE_LAUNCH_LINK
            "${CMAKE_COMMAND} -E env EM_CLOSURE_COMPILER=${QUIVARA_WEB_CLOSURE}")
    endif()
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
        "${CMAKE_SOURCE_DIR}/cmake/web_asyncify_only.txt")
    foreach(files IN LISTS ARGN)
        target_link_options(${target} PRIVATE "SHELL:--preload-file \"${files}\"")
    endforeach()
    # Binaryen's size passes again until they find nothing more: a few KB that Emscripten's one
    # round leaves.
    find_program(QUIVARA_WASM_OPT wasm-opt REQUIRED)
    set(wasm "$<TARGET_FILE_DIR:${target}>/$<TARGET_FILE_BASE_NAME:${target}>.wasm")
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND "${QUIVARA_WASM_OPT}" -Oz --converge "${wasm}" -o "${wasm}"
        VERBATIM)
endfunction()

# The game's link: quivara.js, quivara.wasm and quivara.data (the game's files at /img, where
# the game looks for them). The page's folder of them (tools/web_pictures.py, called by
# scripts/package-web) holds the 61 files alone, the JPEG screens as AVIF where it could make
# them.
set(QUIVARA_IMG_DIR "${CMAKE_SOURCE_DIR}/img" CACHE PATH "Folder of the game's files")
function(quivara_web_game target)
    quivara_web_page(${target} "${QUIVARA_IMG_DIR}@/img")
    file(GLOB_RECURSE files CONFIGURE_DEPENDS "${QUIVARA_IMG_DIR}/*")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${files})
endfunction()

# print_draw for Node: the draw of the browser's rand, for the tests (one file, the wasm inside).
function(quivara_web_print_draw)
    add_executable(print_draw ${CMAKE_SOURCE_DIR}/tests/support/print_draw.cpp)
    target_link_libraries(print_draw PRIVATE quivara_model)
    set_target_properties(print_draw PROPERTIES SUFFIX ".js"
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
    target_link_options(print_draw PRIVATE -sENVIRONMENT=node -sSINGLE_FILE=1)
endfunction()
