#!/bin/sh
# The windows_package test: scripts/package windows into the build folder ctest runs in; a
# missing third-party archive (status 3, its one line already said) makes it skipped (77).
# With "libraries": only the libraries (the windows_libraries fixture).
if [ "${1:-}" = libraries ]; then
    third_party/build-win64 >/dev/null
else
    scripts/package windows
fi
status=$?
[ "$status" -eq 3 ] && exit 77
exit "$status"
