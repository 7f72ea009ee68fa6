#!/bin/sh
# The windows_package test: scripts/package windows into the build folder ctest runs in; a
# missing third-party archive (status 3, its one line already said) makes it skipped (77).
scripts/package windows
status=$?
[ "$status" -eq 3 ] && exit 77
exit "$status"
