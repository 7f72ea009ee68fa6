# quivara_pkg_libraries(<PREFIX> <module>...): the imported target PkgConfig::<PREFIX> for the
# given pkg-config modules. The Windows build links everything statically (one .exe with no DLL
# beside it), and so does the portable Linux build (cmake/linux_static.cmake) but for the system's
# own libraries: Allegro's static modules are named <name>-static-5 there, and what each library
# needs in turn sits in Libs.private, which IMPORTED_TARGET leaves out; so the target is made
# from pkg-config's --static answer instead.
function(quivara_pkg_libraries prefix)
    if(EMSCRIPTEN)
        quivara_web_libraries(${prefix})
        set(${prefix}_INCLUDE_DIRS "${${prefix}_INCLUDE_DIRS}" PARENT_SCOPE)
        return()
    endif()
    if(NOT WIN32 AND NOT QUIVARA_LINUX_STATIC)
        pkg_check_modules(${prefix} REQUIRED IMPORTED_TARGET ${ARGN})
        return()
    endif()
    set(modules "")
    foreach(module IN LISTS ARGN)
        string(REGEX REPLACE "^(allegro[a-z_]*)-5" "\\1-static-5" module "${module}")
        list(APPEND modules "${module}")
    endforeach()
    pkg_check_modules(${prefix} REQUIRED ${modules})
    add_library(PkgConfig::${prefix} INTERFACE IMPORTED)
    target_include_directories(PkgConfig::${prefix} INTERFACE ${${prefix}_STATIC_INCLUDE_DIRS})
    target_compile_options(PkgConfig::${prefix} INTERFACE ${${prefix}_STATIC_CFLAGS_OTHER})
    target_link_libraries(PkgConfig::${prefix} INTERFACE ${${prefix}_STATIC_LDFLAGS})
endfunction()
