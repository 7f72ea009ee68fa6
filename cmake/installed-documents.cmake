# The two installed files that name installed paths: the menu entry (Exec=, Path=) and the manual
# page (FILES). They are written when installing, for the prefix given then, by cmake --install
# (cmake/install.cmake) and again by the Debian package, whose launcher lies in /usr/games
# (cmake/package.cmake).
#
# quivara_write_installed_documents(<folder>) writes <folder>/quivara.desktop and
# <folder>/quivara.6.gz, rw-r--r--, from these variables:
#   QUIVARA_PACKAGING_DIR      the packaging/ folder of the sources
#   QUIVARA_GZIP               the gzip program
#   PROJECT_VERSION, QUIVARA_RELEASE_DATE
#   QUIVARA_INSTALLED_LAUNCHER, QUIVARA_INSTALLED_GAME, QUIVARA_INSTALLED_DATA_DIR,
#   QUIVARA_INSTALLED_DOC_DIR  full paths as installed (without any staging folder)

function(quivara_write_installed_documents folder)
    set(mode FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    configure_file("${QUIVARA_PACKAGING_DIR}/quivara.desktop.in" "${folder}/quivara.desktop"
                   @ONLY ${mode})
    configure_file("${QUIVARA_PACKAGING_DIR}/quivara.6.in" "${folder}/quivara.6" @ONLY ${mode})
    # -n: no name or time in the header, so the same page gives the same bytes.
    file(REMOVE "${folder}/quivara.6.gz")
    execute_process(COMMAND "${QUIVARA_GZIP}" -9 -n "${folder}/quivara.6"
                    COMMAND_ERROR_IS_FATAL ANY)
endfunction()
