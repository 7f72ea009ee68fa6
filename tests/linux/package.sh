#!/bin/sh
# The linux_package test and the linux_libraries fixture: scripts/package into the build folder ctest runs in, which makes the
# portable build's .tar.gz and the Debian package of it (the libraries and the Debian 11 tree
# once per machine). Without the third-party archives (scripts/package would then pack the
# game built against Debian 12's libraries), or where the Debian tree cannot be made, it says
# why and is skipped (77).
if ! missing=$(third_party/unpack --check allegro libpng libjpeg-turbo freetype 2>&1); then
    echo "skipped: $(printf '%s\n' "$missing" | head -1)"
    exit 77
fi
if [ "$(id -u)" -ne 0 ]; then
    echo "skipped: making and entering the Debian 11 tree needs root"
    exit 77
fi
# With "libraries": only the libraries and the Debian 11 tree they are built in (the
# linux_libraries fixture), so that their minutes count in no other test's time.
if [ "${1:-}" = libraries ]; then
    exec third_party/build-linux
fi
exec scripts/package
