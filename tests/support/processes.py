"""Running helper programs for the tests: every wait has a timeout, and a wait for what must
happen (a window, a screen, an exit, a helper's end) allows at least MUST_HAPPEN seconds whatever
timeout it is given, and returns as soon as it sees it: a busy machine is slow, not wrong."""

import re
import subprocess

__all__ = ["MUST_HAPPEN", "HarnessError", "allowed", "run_quiet", "sanitizer_runtime", "stop"]

# The least any wait for something that must happen allows, in seconds. On a shared machine
# with every core busy a screen can take tens of seconds to come; a correct game must never fail
# for it, and a wait ends as soon as it sees what it waits for.
MUST_HAPPEN = 60.0


def allowed(timeout=None):
    """The seconds a wait allows: the timeout asked for, but never less than MUST_HAPPEN."""
    return MUST_HAPPEN if timeout is None else max(float(timeout), MUST_HAPPEN)


class HarnessError(AssertionError):
    """A wait that timed out or a helper that failed; the game and X server are already gone."""


def run_quiet(argv, env=None, cwd=None, timeout=None):
    """Runs a program to its end; returns (status, stdout, stderr) as text."""
    timeout = allowed(timeout)
    try:
        done = subprocess.run(argv, env=env, cwd=cwd, capture_output=True, text=True,
                              timeout=timeout, stdin=subprocess.DEVNULL)
    except subprocess.TimeoutExpired as e:
        raise HarnessError(f"{argv[0]} did not end within {timeout:.0f} s") from e
    return done.returncode, done.stdout, done.stderr


def stop(proc, timeout=5):
    """Ends a helper process (a server, a window manager, a shell): asked first, killed when it
    does not end within `timeout` seconds. Nothing to do for None or one already ended."""
    if proc is None or proc.poll() is not None:
        return
    proc.terminate()
    try:
        proc.wait(timeout)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait(timeout)


def sanitizer_runtime(binary):
    """The path of the ASan runtime the binary links, or None."""
    status, out, _ = run_quiet(["ldd", binary])
    if status != 0:
        return None
    m = re.search(r"libasan\.so\S*\s+=>\s+(\S+)", out)
    return m.group(1) if m else None
