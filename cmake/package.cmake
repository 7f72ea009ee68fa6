# The Debian package: in the build folder, `cpack -G DEB` makes quivara_<version>-<release>_<arch>.deb.
# Included from cmake/install.cmake, after the install rules.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quivara)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Quivara developers")
set(CPACK_PACKAGE_CONTACT "Quivara developers <quivara@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "memory game about the 26 states of Brazil")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_THREADS 0)

set(CPACK_DEBIAN_PACKAGE_NAME quivara)
set(CPACK_DEBIAN_PACKAGE_RELEASE "${QUIVARA_DEB_RELEASE}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends: computed by dpkg-shlibdeps (dpkg-dev) from the libraries the game links. The portable
# build's (scripts/package) links only glibc, zlib, X11 and libGL shared, whose packages have the
# same names on Debian 11 to 13 and Ubuntu 20.04 to 24.04.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The extended description; CPack puts the summary above it as the synopsis.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Quivara is a small mouse-driven memory game about geography. It shows the
names of five of the 26 states of Brazil together, on one scroll, to be
learnt, and then asks the player to find each of them on the map of the
country. Finding all five wins the round; a fourth wrong click loses it.")

# The portable Linux build (cmake/linux_static.cmake) carries Allegro, libpng, libjpeg-turbo and
# FreeType inside the game: their licences go into the package's documents, as into its .tar.gz.
set(QUIVARA_DEB_LIBRARY_LICENCES "")
if(QUIVARA_LINUX_STATIC)
    set(QUIVARA_DEB_LIBRARY_LICENCES "
    file(COPY \"${QUIVARA_LINUX_LIBRARIES}/licences/\"
         DESTINATION \"\${root}/${CMAKE_INSTALL_DATADIR}/doc/quivara/licences\"
         FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
         DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                               WORLD_READ WORLD_EXECUTE)")
endif()

# The Portuguese notes of the Linux downloads (how to install, start and remove each, and the
# pen drive), as the .tar.gz carries them, go into the package's documents too.
configure_file("${QUIVARA_PACKAGING_DIR}/linux/LEIA-ME.txt" "${QUIVARA_PACKAGING_OUT}/LEIA-ME.txt"
               @ONLY)

# Debian puts games' programs in /usr/games (on every user's PATH): in the package the launcher
# moves there from usr/bin. It finds the game and its data the same way from either folder,
# both being beside share/ and libexec/; the menu entry and the manual page, which name it, are
# written again for that place.
if(NOT IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}")
    set(QUIVARA_DEB_LAYOUT_SCRIPT "${CMAKE_BINARY_DIR}/packaging/deb-layout.cmake")
    file(WRITE "${QUIVARA_DEB_LAYOUT_SCRIPT}" "
if(CPACK_GENERATOR STREQUAL \"DEB\")
    set(root \"\${CPACK_TEMPORARY_INSTALL_DIRECTORY}\${CPACK_PACKAGING_INSTALL_PREFIX}\")
    file(MAKE_DIRECTORY \"\${root}/games\")
    file(RENAME \"\${root}/${CMAKE_INSTALL_BINDIR}/quivara\" \"\${root}/games/quivara\")
    file(GLOB left \"\${root}/${CMAKE_INSTALL_BINDIR}/*\")
    if(NOT left)
        file(REMOVE_RECURSE \"\${root}/${CMAKE_INSTALL_BINDIR}\")
    endif()
    include(\"${QUIVARA_PACKAGING_OUT}/install-settings.cmake\")
    include(\"${CMAKE_CURRENT_LIST_DIR}/installed-documents.cmake\")
    set(QUIVARA_INSTALLED_LAUNCHER \"\${CPACK_PACKAGING_INSTALL_PREFIX}/games/quivara\")
    set(QUIVARA_INSTALLED_GAME \"\${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBEXECDIR}/quivara/quivara\")
    set(QUIVARA_INSTALLED_DATA_DIR \"\${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/quivara\")
    set(QUIVARA_INSTALLED_DOC_DIR \"\${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/doc/quivara\")
    set(work \"\${CPACK_TEMPORARY_DIRECTORY}/quivara-documents\")
    quivara_write_installed_documents(\"\${work}\")
    file(COPY_FILE \"\${work}/quivara.desktop\" \"\${root}/${CMAKE_INSTALL_DATADIR}/applications/quivara.desktop\")
    file(COPY_FILE \"\${work}/quivara.6.gz\" \"\${root}/${CMAKE_INSTALL_MANDIR}/man6/quivara.6.gz\")
    file(REMOVE_RECURSE \"\${work}\")
    file(COPY_FILE \"${QUIVARA_PACKAGING_OUT}/LEIA-ME.txt\"
         \"\${root}/${CMAKE_INSTALL_DATADIR}/doc/quivara/LEIA-ME.txt\")
    file(MAKE_DIRECTORY \"\${root}/share/lintian/overrides\")
    file(COPY_FILE \"${QUIVARA_PACKAGING_DIR}/lintian-overrides\"
         \"\${root}/share/lintian/overrides/quivara\")${QUIVARA_DEB_LIBRARY_LICENCES}
    # The modes of what is made here, whatever the umask and the checkout's modes.
    file(CHMOD \"\${root}/games\" \"\${root}/share/lintian\" \"\${root}/share/lintian/overrides\"
         PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                     WORLD_READ WORLD_EXECUTE)
    file(CHMOD \"\${root}/share/lintian/overrides/quivara\"
               \"\${root}/${CMAKE_INSTALL_DATADIR}/doc/quivara/LEIA-ME.txt\"
         PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    # What strip leaves and a package does not need (the compiler's notes), as dh_strip does.
    if(EXISTS \"${CMAKE_OBJCOPY}\")
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                                --remove-section=.note
                                \"\${root}/${CMAKE_INSTALL_LIBEXECDIR}/quivara/quivara\"
                        COMMAND_ERROR_IS_FATAL ANY)
    endif()
endif()
")
    set(CPACK_PRE_BUILD_SCRIPTS "${QUIVARA_DEB_LAYOUT_SCRIPT}")
endif()

include(CPack)
