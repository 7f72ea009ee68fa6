# Sourced by the package scripts (scripts/package, package-windows, package-web): the same
# settings for every build, whoever runs it and wherever, so that two runs on one commit give
# the same bytes. Every file time is the commit's (SOURCE_DATE_EPOCH); outside a git checkout,
# 1980, the earliest time a zip can hold.
# shellcheck shell=bash
umask 022
export LC_ALL=C TZ=UTC
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || echo 315532800)
export SOURCE_DATE_EPOCH
