"""The linux_chroot_<release> fixtures: makes the Debian chroot of one release (once per machine,
about a minute) and brings its package lists up to date, before the tests that use it, so that
neither counts in their time. Skipped (77), with the reason, where the chroots cannot be made.

    python3 chroot_fixture.py debian11"""

import sys

from linux_common import SKIPPED, Chroot, why_not_here

if __name__ == "__main__":
    reason = why_not_here()
    if reason:
        print(f"skipped: {reason}", flush=True)
        sys.exit(SKIPPED)
    chroot = Chroot(sys.argv[1])
    print(f"the {chroot.suite} chroot is ready: {chroot.tree}")
