"""The sanitizer build's game: the same tests, with leak checks, and Mesa's software driver kept
loaded to the end, so that the frames of its own leaks resolve to its name and its suppression
(tests/shims/lsan.supp) matches them; unloaded first, they show as an unknown module that no
suppression can name."""

import os

from support.paths import BINARY, SOURCE
from support.processes import sanitizer_runtime

__all__ = ["SANITIZED", "SANITIZER_ENV", "SANITIZER_REPORTS", "sanitized"]

# The game under test is the sanitizer build's.
SANITIZED = sanitizer_runtime(BINARY) is not None
LSAN_SUPPRESSIONS = os.environ.get("QUIVARA_LSAN_SUPPRESSIONS",
                                   os.path.join(SOURCE, "tests", "shims", "lsan.supp"))
MESA_DRIVER = "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"
SANITIZER_ENV = {
    # A small quarantine: ASan keeps freed blocks there, and its default 256 MiB would pass
    # for growth in the soak's RSS check.
    "ASAN_OPTIONS": "detect_leaks=1:abort_on_error=0:quarantine_size_mb=16",
    "LSAN_OPTIONS": f"suppressions={os.path.abspath(LSAN_SUPPRESSIONS)}:print_suppressions=0",
    "UBSAN_OPTIONS": "print_stacktrace=1:halt_on_error=1",
}
# The first words of a sanitizer's report on stderr.
SANITIZER_REPORTS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error",
                     "SUMMARY: UndefinedBehaviorSanitizer")


def sanitized(env=None, preload=()):
    """(env, preload) for a run of the game: in the sanitizer build with SANITIZER_ENV and the
    driver kept loaded; as given in the plain build."""
    if not SANITIZED:
        return dict(env or {}), list(preload)
    driver = [MESA_DRIVER] if os.path.exists(MESA_DRIVER) else []
    return dict(SANITIZER_ENV, **(env or {})), [*preload, *driver]
