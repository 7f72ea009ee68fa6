# Installs Quivara as a desktop game and packs it as a Debian package (cpack -G DEB).
#
#   <prefix>/libexec/quivara/quivara        the game itself, not meant to be run directly
#   <prefix>/share/quivara/img/...           the 61 pictures and the font the game reads
#   <prefix>/bin/quivara                     the launcher: enters share/quivara, runs the game
#   <prefix>/share/applications/quivara.desktop, share/icons/hicolor/..., share/metainfo/...
#   <prefix>/share/doc/quivara/              copyright, credits, the font's licence, changelog
#   <prefix>/share/man/man6/quivara.6.gz
#
# img/ and the icons are made by tools/build-img (scripts/setup runs it before configuring).

include(GNUInstallDirs)

set(QUIVARA_IMG_DIR "${CMAKE_SOURCE_DIR}/img" CACHE PATH
    "Folder holding the game's pictures and font (made by tools/build-img)")
set(QUIVARA_ICON_DIR "${CMAKE_SOURCE_DIR}/build/art/icons" CACHE PATH
    "Folder holding the application icons as <N>x<N>/quivara.png (made by tools/build-img)")
set(QUIVARA_FONT_LICENSE "SHOWG-LICENSE.txt" CACHE STRING
    "File name, inside the img folder, of the font's licence")
set(QUIVARA_APPSTREAM_ID "org.example.quivara")

set(QUIVARA_PACKAGING_DIR "${CMAKE_SOURCE_DIR}/packaging")
set(QUIVARA_PACKAGING_OUT "${CMAKE_BINARY_DIR}/packaging")

# Directories made by the install get rwxr-xr-x whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(QUIVARA_GAME_SUBDIR "${CMAKE_INSTALL_LIBEXECDIR}/quivara")
set(QUIVARA_DATA_SUBDIR "${CMAKE_INSTALL_DATADIR}/quivara")
set(QUIVARA_DOC_SUBDIR "${CMAKE_INSTALL_DATADIR}/doc/quivara")

# --- The game ---------------------------------------------------------------------------------
if(TARGET quivara)
    install(TARGETS quivara RUNTIME DESTINATION "${QUIVARA_GAME_SUBDIR}")
else()
    message(WARNING "quivara: the game target does not exist; the install has no game")
endif()

# --- The pictures and the font: exactly the files the game reads ------------------------------
include("${CMAKE_CURRENT_LIST_DIR}/game_files.cmake")
# One install rule per folder under img/, each with its files in load order.
set(QUIVARA_IMG_FOLDERS "")
foreach(path IN LISTS QUIVARA_GAME_FILES)
    string(REGEX REPLACE "^img/" "" inside "${path}")
    get_filename_component(folder "${path}" DIRECTORY)
    string(MAKE_C_IDENTIFIER "quivara_img_files_${folder}" files_var)
    if(NOT folder IN_LIST QUIVARA_IMG_FOLDERS)
        list(APPEND QUIVARA_IMG_FOLDERS "${folder}")
        set(${files_var} "")
    endif()
    list(APPEND ${files_var} "${QUIVARA_IMG_DIR}/${inside}")
endforeach()
set(QUIVARA_CREDIT_FILES "${QUIVARA_IMG_DIR}/CREDITS" "${QUIVARA_IMG_DIR}/${QUIVARA_FONT_LICENSE}")

if(NOT EXISTS "${QUIVARA_IMG_DIR}/telaInicial.jpg")
    message(STATUS "quivara: ${QUIVARA_IMG_DIR} has no pictures yet; run tools/build-img "
                   "(or scripts/setup) before installing or packing")
endif()

foreach(folder IN LISTS QUIVARA_IMG_FOLDERS)
    string(MAKE_C_IDENTIFIER "quivara_img_files_${folder}" files_var)
    install(FILES ${${files_var}} DESTINATION "${QUIVARA_DATA_SUBDIR}/${folder}")
endforeach()

# --- The launcher: finds the game and its data from its own place, for any prefix -------------
file(RELATIVE_PATH QUIVARA_DATA_FROM_BINDIR
     "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_DATADIR}/quivara")
file(RELATIVE_PATH QUIVARA_GAME_FROM_BINDIR
     "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_LIBEXECDIR}/quivara/quivara")
configure_file("${QUIVARA_PACKAGING_DIR}/quivara.in" "${QUIVARA_PACKAGING_OUT}/quivara" @ONLY)
install(PROGRAMS "${QUIVARA_PACKAGING_OUT}/quivara" DESTINATION "${CMAKE_INSTALL_BINDIR}")

# A folder under the data directory as install-time code: the prefix is the one given then.
function(quivara_installed_data_path out subdir)
    if(IS_ABSOLUTE "${CMAKE_INSTALL_DATADIR}")
        set(${out} "${CMAKE_INSTALL_DATADIR}/${subdir}" PARENT_SCOPE)
    else()
        set(${out} "\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/${subdir}" PARENT_SCOPE)
    endif()
endfunction()

# --- The menu entry: its Path= is the data folder under the prefix given at install time ------
quivara_installed_data_path(QUIVARA_INSTALLED_DATA_DIR_CODE quivara)
install(CODE "
    set(QUIVARA_INSTALLED_DATA_DIR \"${QUIVARA_INSTALLED_DATA_DIR_CODE}\")
    configure_file(\"${QUIVARA_PACKAGING_DIR}/quivara.desktop.in\"
                   \"${QUIVARA_PACKAGING_OUT}/installed/quivara.desktop\" @ONLY)
")
install(FILES "${QUIVARA_PACKAGING_OUT}/installed/quivara.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")

# --- Icons: whichever sizes tools/build-img made, looked for when installing -------------------
quivara_installed_data_path(QUIVARA_INSTALLED_ICON_DIR_CODE icons/hicolor)
install(CODE "
    set(quivara_icons_found 0)
    foreach(size 16 22 24 32 48 64 96 128 192 256 512)
        set(icon \"${QUIVARA_ICON_DIR}/\${size}x\${size}/quivara.png\")
        if(EXISTS \"\${icon}\")
            file(INSTALL DESTINATION \"${QUIVARA_INSTALLED_ICON_DIR_CODE}/\${size}x\${size}/apps\"
                 TYPE FILE FILES \"\${icon}\")
            math(EXPR quivara_icons_found \"\${quivara_icons_found} + 1\")
        endif()
    endforeach()
    foreach(icon \"${QUIVARA_ICON_DIR}/scalable/quivara.svg\" \"${QUIVARA_ICON_DIR}/quivara.svg\")
        if(EXISTS \"\${icon}\")
            file(INSTALL DESTINATION \"${QUIVARA_INSTALLED_ICON_DIR_CODE}/scalable/apps\"
                 TYPE FILE FILES \"\${icon}\")
            math(EXPR quivara_icons_found \"\${quivara_icons_found} + 1\")
            break()
        endif()
    endforeach()
    if(quivara_icons_found EQUAL 0)
        message(WARNING \"quivara: no icon in ${QUIVARA_ICON_DIR}; run tools/build-img\")
    endif()
")

# --- AppStream ----------------------------------------------------------------------------------
install(FILES "${QUIVARA_PACKAGING_DIR}/${QUIVARA_APPSTREAM_ID}.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")

# --- Documents: copyright, credits, the font's licence, changelog, manual page ----------------
find_program(QUIVARA_GZIP gzip REQUIRED)
add_custom_command(
    OUTPUT "${QUIVARA_PACKAGING_OUT}/quivara.6.gz"
    COMMAND "${QUIVARA_GZIP}" -9 -n -c "${QUIVARA_PACKAGING_DIR}/quivara.6"
            > "${QUIVARA_PACKAGING_OUT}/quivara.6.gz"
    DEPENDS "${QUIVARA_PACKAGING_DIR}/quivara.6"
    VERBATIM)
add_custom_command(
    OUTPUT "${QUIVARA_PACKAGING_OUT}/changelog.Debian.gz"
    COMMAND "${QUIVARA_GZIP}" -9 -n -c "${QUIVARA_PACKAGING_DIR}/changelog.Debian"
            > "${QUIVARA_PACKAGING_OUT}/changelog.Debian.gz"
    DEPENDS "${QUIVARA_PACKAGING_DIR}/changelog.Debian"
    VERBATIM)
add_custom_target(quivara_packaging_documents ALL
    DEPENDS "${QUIVARA_PACKAGING_OUT}/quivara.6.gz" "${QUIVARA_PACKAGING_OUT}/changelog.Debian.gz")

install(FILES "${QUIVARA_PACKAGING_DIR}/copyright" ${QUIVARA_CREDIT_FILES}
              "${QUIVARA_PACKAGING_OUT}/changelog.Debian.gz"
        DESTINATION "${QUIVARA_DOC_SUBDIR}")
install(FILES "${QUIVARA_PACKAGING_OUT}/quivara.6.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")

# --- The Debian package ----------------------------------------------------------------------
include("${CMAKE_CURRENT_LIST_DIR}/package.cmake")
