# Installs Quivara as a desktop game and packs it as a Debian package (cpack -G DEB).
#
#   <prefix>/libexec/quivara/quivara        the game itself, not meant to be run directly
#   <prefix>/share/quivara/img/...           the 61 pictures and the font the game reads
#   <prefix>/bin/quivara                     the launcher: enters share/quivara, runs the game
#   <prefix>/share/applications/quivara.desktop, share/icons/hicolor/..., share/metainfo/...
#   <prefix>/share/doc/quivara/              copyright, credits, the font's licence, changelog
#   <prefix>/share/man/man6/quivara.6.gz
#
# The menu entry and the manual page name the installed paths: they are written when installing
# (cmake/install-time.cmake). cmake -P <build>/uninstall.cmake removes a cmake --install copy.
# img/ is made by tools/build-img (scripts/setup runs it); the icons are committed in packaging/icons/.

include(GNUInstallDirs)

set(QUIVARA_IMG_DIR "${CMAKE_SOURCE_DIR}/img" CACHE PATH
    "Folder holding the game's pictures and font (made by tools/build-img)")
# QUIVARA_ICON_DIR: the committed icons, packaging/icons/ (set in the top CMakeLists.txt).
set(QUIVARA_FONT_LICENSE "SHOWG-LICENSE.txt" CACHE STRING
    "File name, inside the img folder, of the font's licence")
set(QUIVARA_APPSTREAM_ID "org.example.quivara")

set(QUIVARA_PACKAGING_DIR "${CMAKE_SOURCE_DIR}/packaging")
set(QUIVARA_PACKAGING_OUT "${CMAKE_BINARY_DIR}/packaging")

# Directories made by the install get rwxr-xr-x whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The Debian revision of the package: quivara_<version>-<revision>_<arch>.deb.
set(QUIVARA_DEB_RELEASE 1)

find_program(QUIVARA_GZIP gzip REQUIRED)

# --- First, when installing: the paths under the prefix given then, the folders still to make --
file(WRITE "${QUIVARA_PACKAGING_OUT}/install-settings.cmake" "
set(QUIVARA_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
set(QUIVARA_LIBEXECDIR \"${CMAKE_INSTALL_LIBEXECDIR}\")
set(QUIVARA_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
set(QUIVARA_MANDIR \"${CMAKE_INSTALL_MANDIR}\")
set(QUIVARA_ICON_DIR \"${QUIVARA_ICON_DIR}\")
set(QUIVARA_BUILD_DIR \"${CMAKE_BINARY_DIR}\")
set(QUIVARA_PACKAGING_DIR \"${QUIVARA_PACKAGING_DIR}\")
set(QUIVARA_GZIP \"${QUIVARA_GZIP}\")
set(PROJECT_VERSION \"${PROJECT_VERSION}\")
set(QUIVARA_RELEASE_DATE \"${QUIVARA_RELEASE_DATE}\")
")
install(CODE "
    include(\"${QUIVARA_PACKAGING_OUT}/install-settings.cmake\")
    include(\"${CMAKE_CURRENT_LIST_DIR}/install-time.cmake\")
    quivara_install_begin()
")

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
# Its messages' advice is an installed copy's (reinstall); the portable build's says to unpack.
set(QUIVARA_COPY_KIND installed)
configure_file("${QUIVARA_PACKAGING_DIR}/quivara.in" "${QUIVARA_PACKAGING_OUT}/quivara" @ONLY)
install(PROGRAMS "${QUIVARA_PACKAGING_OUT}/quivara" DESTINATION "${CMAKE_INSTALL_BINDIR}")

# --- The menu entry, the manual page and the icons (cmake/install-time.cmake) ------------------
install(CODE "quivara_install_documents()")

# --- AppStream ----------------------------------------------------------------------------------
configure_file("${QUIVARA_PACKAGING_DIR}/${QUIVARA_APPSTREAM_ID}.metainfo.xml.in"
               "${QUIVARA_PACKAGING_OUT}/${QUIVARA_APPSTREAM_ID}.metainfo.xml" @ONLY)
install(FILES "${QUIVARA_PACKAGING_OUT}/${QUIVARA_APPSTREAM_ID}.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")

# --- Documents: copyright, credits, the font's licence, changelog -----------------------------
# The changelog's date, as Debian writes it (Wed, 16 Dec 2026 12:00:00 +0000), from the
# release date: the weekday by Sakamoto's method.
string(REGEX MATCH "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$" _ "${QUIVARA_RELEASE_DATE}")
if(NOT CMAKE_MATCH_0)
    message(FATAL_ERROR "quivara: QUIVARA_RELEASE_DATE must be YYYY-MM-DD, not ${QUIVARA_RELEASE_DATE}")
endif()
math(EXPR _year "${CMAKE_MATCH_1}")
math(EXPR _month "${CMAKE_MATCH_2}")
math(EXPR _day "${CMAKE_MATCH_3}")
set(_offsets 0 3 2 5 0 3 5 1 4 6 2 4)
math(EXPR _index "${_month} - 1")
list(GET _offsets ${_index} _offset)
if(_month LESS 3)
    math(EXPR _year "${_year} - 1")
endif()
math(EXPR _weekday "(${_year} + ${_year} / 4 - ${_year} / 100 + ${_year} / 400 + ${_offset} + ${_day}) % 7")
set(_weekdays Sun Mon Tue Wed Thu Fri Sat)
set(_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(GET _weekdays ${_weekday} _weekday)
list(GET _months ${_index} _month)
set(QUIVARA_RELEASE_DATE_RFC2822
    "${_weekday}, ${CMAKE_MATCH_3} ${_month} ${CMAKE_MATCH_1} 12:00:00 +0000")
configure_file("${QUIVARA_PACKAGING_DIR}/changelog.Debian.in"
               "${QUIVARA_PACKAGING_OUT}/changelog.Debian" @ONLY)
add_custom_command(
    OUTPUT "${QUIVARA_PACKAGING_OUT}/changelog.Debian.gz"
    COMMAND "${QUIVARA_GZIP}" -9 -n -c "${QUIVARA_PACKAGING_OUT}/changelog.Debian"
            > "${QUIVARA_PACKAGING_OUT}/changelog.Debian.gz"
    DEPENDS "${QUIVARA_PACKAGING_OUT}/changelog.Debian"
    VERBATIM)
add_custom_target(quivara_packaging_documents ALL
    DEPENDS "${QUIVARA_PACKAGING_OUT}/changelog.Debian.gz")

install(FILES "${QUIVARA_PACKAGING_DIR}/copyright" ${QUIVARA_CREDIT_FILES}
              "${QUIVARA_PACKAGING_OUT}/changelog.Debian.gz"
        DESTINATION "${QUIVARA_DOC_SUBDIR}")

# --- Uninstalling a cmake --install copy -------------------------------------------------------
configure_file("${CMAKE_CURRENT_LIST_DIR}/uninstall.cmake.in" "${CMAKE_BINARY_DIR}/uninstall.cmake"
               @ONLY)

# --- The Debian package ----------------------------------------------------------------------
include("${CMAKE_CURRENT_LIST_DIR}/package.cmake")
