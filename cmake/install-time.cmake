# What cmake --install (and CPack, which installs the same way) does beyond copying files: the
# parts that depend on the prefix given when installing. Included by the install script
# (cmake/install.cmake), after the settings of the build (packaging/install-settings.cmake in the
# build folder), in the install script's own scope.

include("${CMAKE_CURRENT_LIST_DIR}/installed-documents.cmake")

# A folder of the install under the prefix given now.
function(quivara_installed out dir)
    if(IS_ABSOLUTE "${dir}")
        set(${out} "${dir}" PARENT_SCOPE)
    else()
        set(${out} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
    endif()
endfunction()

# Before anything is copied: the installed paths, the icons there are, and the folders that do
# not exist yet. Those are written to install_record.cmake beside CMake's install_manifest.txt,
# so that uninstall.cmake removes exactly the folders this install made, once they are empty.
macro(quivara_install_begin)
    quivara_installed(QUIVARA_INSTALLED_BIN "${QUIVARA_BINDIR}")
    quivara_installed(quivara_libexec "${QUIVARA_LIBEXECDIR}")
    quivara_installed(quivara_data "${QUIVARA_DATADIR}")
    quivara_installed(quivara_man "${QUIVARA_MANDIR}")
    set(QUIVARA_INSTALLED_LAUNCHER "${QUIVARA_INSTALLED_BIN}/quivara")
    set(QUIVARA_INSTALLED_GAME "${quivara_libexec}/quivara/quivara")
    set(QUIVARA_INSTALLED_DATA_DIR "${quivara_data}/quivara")
    set(QUIVARA_INSTALLED_DOC_DIR "${quivara_data}/doc/quivara")
    set(quivara_icons "${quivara_data}/icons/hicolor")

    # Whichever sizes the icon folder holds (the committed packaging/icons/ has 16 to 256).
    set(quivara_icon_files "")
    set(quivara_icon_folders "")
    foreach(size 16 22 24 32 48 64 96 128 192 256 512)
        if(EXISTS "${QUIVARA_ICON_DIR}/${size}x${size}/quivara.png")
            list(APPEND quivara_icon_files "${QUIVARA_ICON_DIR}/${size}x${size}/quivara.png")
            list(APPEND quivara_icon_folders "${quivara_icons}/${size}x${size}/apps")
        endif()
    endforeach()
    if(EXISTS "${QUIVARA_ICON_DIR}/scalable/quivara.svg")
        list(APPEND quivara_icon_files "${QUIVARA_ICON_DIR}/scalable/quivara.svg")
        list(APPEND quivara_icon_folders "${quivara_icons}/scalable/apps")
    endif()
    if(NOT quivara_icon_files)
        message(WARNING "quivara: no icon in ${QUIVARA_ICON_DIR}")
    endif()

    set(quivara_new_folders "")
    foreach(folder "${QUIVARA_INSTALLED_BIN}" "${quivara_libexec}/quivara"
                   "${QUIVARA_INSTALLED_DATA_DIR}/img/estados"
                   "${QUIVARA_INSTALLED_DATA_DIR}/img/estadosRed"
                   "${QUIVARA_INSTALLED_DOC_DIR}" "${quivara_data}/applications"
                   "${quivara_data}/metainfo" "${quivara_man}/man6" ${quivara_icon_folders})
        # With DESTDIR: up to the staging folder itself, when the install makes that too.
        set(folder "$ENV{DESTDIR}${folder}")
        while(NOT EXISTS "${folder}" AND NOT IS_SYMLINK "${folder}" AND NOT folder STREQUAL "/")
            list(APPEND quivara_new_folders "${folder}")
            get_filename_component(folder "${folder}" DIRECTORY)
        endwhile()
    endforeach()
    # Deepest first: a folder comes before the folder that holds it.
    list(REMOVE_DUPLICATES quivara_new_folders)
    list(SORT quivara_new_folders ORDER DESCENDING)
    # The manifest's paths are without DESTDIR: the record keeps the DESTDIR of this install,
    # so that the uninstall removes the staged copy and never the one under /.
    file(WRITE "${QUIVARA_BUILD_DIR}/install_record.cmake"
         "set(QUIVARA_INSTALL_DESTDIR [==[$ENV{DESTDIR}]==])\n"
         "set(QUIVARA_INSTALL_NEW_FOLDERS [==[${quivara_new_folders}]==])\n")
endmacro()

# The menu entry and the manual page name the installed paths (Exec=, Path=, FILES), and the
# icons: written and copied now.
macro(quivara_install_documents)
    # Made outside the build folder, which may belong to another user than the install.
    string(RANDOM LENGTH 10 quivara_tag)
    set(quivara_work "/tmp")
    if(IS_DIRECTORY "$ENV{TMPDIR}")
        set(quivara_work "$ENV{TMPDIR}")
    endif()
    set(quivara_work "${quivara_work}/quivara-install-${quivara_tag}")
    quivara_write_installed_documents("${quivara_work}")
    file(INSTALL DESTINATION "${quivara_data}/applications" TYPE FILE
         FILES "${quivara_work}/quivara.desktop")
    file(INSTALL DESTINATION "${quivara_man}/man6" TYPE FILE FILES "${quivara_work}/quivara.6.gz")
    file(REMOVE_RECURSE "${quivara_work}")

    foreach(icon IN LISTS quivara_icon_files)
        get_filename_component(size "${icon}" DIRECTORY)
        get_filename_component(size "${size}" NAME)
        file(INSTALL DESTINATION "${quivara_icons}/${size}/apps" TYPE FILE FILES "${icon}")
    endforeach()
endmacro()
