"""GNOME on Wayland, Debian's default desktop, for the window tests: GNOME Shell headless with
one virtual monitor, and the game as an X client of the Xwayland display the shell opens.

    from support.gnome import GnomeSession, GnomeGame, GnomeUnavailable

    with GnomeSession() as g:          # raises GnomeUnavailable when the shell cannot run
        game = GnomeGame(g, "build/quivara", cwd=".")
        game.wait_window()
        game.screenshot()              # the window's area of what the shell shows
        g.screenshot("shot.png")       # the whole screen, through gnome-screenshot
        g.kill_xwayland()

A session has its own runtime folder, home folder, session bus and a second bus that stands in
for the system bus; it leaves the Overview, where GNOME starts, with an Escape sent through
mutter's remote desktop interface (keys sent to an X window do not reach the shell). A
GnomeSession stands where the harness's Xvfb does: .display, .env(), .games, .stop().
"""

import os
import shutil
import signal
import subprocess
import tempfile
import time

from PIL import Image

from support.desktop import DesktopGame
from support.processes import MUST_HAPPEN, HarnessError, run_quiet, stop

ESCAPE = 0xFF1B


class GnomeUnavailable(Exception):
    """GNOME Shell is not installed or could not start here; the reason is the message."""


class GnomeSession:
    def __init__(self, width=1024, height=768, timeout=MUST_HAPPEN):
        for program in ("gnome-shell", "Xwayland", "gnome-screenshot", "dbus-daemon",
                        "gsettings"):
            if shutil.which(program) is None:
                raise GnomeUnavailable(f"{program} is not installed")
        self.games = []
        self.shell = None
        self.buses = []
        self.folder = tempfile.mkdtemp(prefix="quivara-gnome-")
        self.runtime = os.path.join(self.folder, "runtime")
        os.mkdir(self.runtime, 0o700)
        os.mkdir(os.path.join(self.folder, "home"))
        self._log = tempfile.TemporaryFile()
        try:
            self._start(width, height, timeout)
        except BaseException:
            self.stop()
            raise

    def _bus(self, name):
        address = f"unix:path={os.path.join(self.folder, name)}"
        self.buses.append(subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", f"--address={address}"],
            stdin=subprocess.DEVNULL, stdout=self._log, stderr=self._log,
            start_new_session=True))
        return address

    def _start(self, width, height, timeout):
        self.base_env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": os.path.join(self.folder,
                                                                                  "home"),
            "XDG_RUNTIME_DIR": self.runtime, "XDG_SESSION_TYPE": "wayland",
            "XDG_CURRENT_DESKTOP": "GNOME", "NO_AT_BRIDGE": "1", "LANG": "C.UTF-8",
            "DBUS_SYSTEM_BUS_ADDRESS": self._bus("system_bus"),
            "DBUS_SESSION_BUS_ADDRESS": self._bus("session_bus"),
        }
        deadline = time.monotonic() + timeout
        while not all(os.path.exists(os.path.join(self.folder, n))
                      for n in ("system_bus", "session_bus")):
            if time.monotonic() > deadline:
                raise GnomeUnavailable("the session's buses did not start")
            time.sleep(0.05)
        # Banners would lie over the window's top for as long as nobody moves the pointer.
        status, _, err = run_quiet(["gsettings", "set", "org.gnome.desktop.notifications",
                                    "show-banners", "false"], env=self.base_env)
        if status != 0:
            raise GnomeUnavailable(f"gsettings failed: {err.strip()}")
        self.shell = subprocess.Popen(
            ["gnome-shell", "--wayland", "--headless", "--virtual-monitor",
             f"{width}x{height}"], env=self.base_env, stdin=subprocess.DEVNULL,
            stdout=self._log, stderr=self._log, start_new_session=True)
        # The Xwayland the shell starts names its display and its authority file.
        while True:
            if self.shell.poll() is not None:
                raise GnomeUnavailable(f"gnome-shell ended ({self.shell.returncode}): "
                                       f"{self.log_text()[-2000:]}")
            found = self._xwayland()
            if found and self._serves():
                break
            if time.monotonic() > deadline:
                raise GnomeUnavailable(f"no Xwayland display within {timeout:.0f} s: "
                                       f"{self.log_text()[-2000:]}")
            time.sleep(0.2)
        self._leave_overview(deadline)

    def _xwayland(self):
        for pid in self._children(self.shell.pid):
            try:
                with open(f"/proc/{pid}/cmdline", "rb") as f:
                    argv = f.read().decode(errors="replace").split("\0")
            except OSError:
                continue
            if os.path.basename(argv[0]) == "Xwayland" and "-auth" in argv:
                self.xwayland = pid
                self.display = argv[1]
                self.auth = argv[argv.index("-auth") + 1]
                return True
        return False

    @staticmethod
    def _children(parent):
        found = []
        for entry in os.listdir("/proc"):
            if entry.isdigit():
                try:
                    with open(f"/proc/{entry}/stat") as f:
                        if int(f.read().rsplit(")", 1)[1].split()[1]) == parent:
                            found.append(int(entry))
                except OSError:
                    pass
        return found

    def _serves(self):
        status, _, _ = run_quiet(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env())
        return status == 0

    def _leave_overview(self, deadline):
        """Escape through mutter's remote desktop session, held open on a connection of our
        own (the session ends with the connection that made it); the shell is ready once its
        screenshot no longer shows the Overview's dark backdrop all round."""
        import gi
        gi.require_version("Gio", "2.0")
        from gi.repository import Gio, GLib
        self._bus_connection = Gio.DBusConnection.new_for_address_sync(
            self.base_env["DBUS_SESSION_BUS_ADDRESS"],
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
            | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)

        def call(path, interface, method, args=None, reply=None):
            return self._bus_connection.call_sync(
                "org.gnome.Mutter.RemoteDesktop", path, interface, method, args,
                GLib.VariantType(reply) if reply else None, Gio.DBusCallFlags.NONE, 10000, None)

        while True:
            try:
                path, = call("/org/gnome/Mutter/RemoteDesktop", "org.gnome.Mutter.RemoteDesktop",
                             "CreateSession", None, "(o)").unpack()
                break
            except GLib.Error:
                if time.monotonic() > deadline:
                    raise GnomeUnavailable("mutter's remote desktop interface did not come")
                time.sleep(0.2)
        session = "org.gnome.Mutter.RemoteDesktop.Session"
        call(path, session, "Start")
        for pressed in (True, False):
            call(path, session, "NotifyKeyboardKeysym", GLib.Variant("(ub)", (ESCAPE, pressed)))
        self._rd_path = path
        # The shell's own notices at start-up (a root session, no screen lock) stay in a banner
        # over the window's top while the user seems idle: a few pointer moves let them go.
        for step in range(24):
            call(path, session, "NotifyPointerMotionRelative",
                 GLib.Variant("(dd)", (1.0 if step % 2 else -1.0, 0.0)))
            time.sleep(0.5)

    def log_text(self):
        self._log.seek(0)
        return self._log.read().decode(errors="replace")

    def env(self):
        """The environment of an X client of this session (the game, xdotool, wmctrl)."""
        env = dict(os.environ)
        for key in ("WAYLAND_DISPLAY", "XAUTHORITY", "DISPLAY"):
            env.pop(key, None)
        env.update(self.base_env)
        env.update(DISPLAY=self.display, XAUTHORITY=self.auth)
        return env

    def screenshot(self, path=None):
        """What the shell shows, through gnome-screenshot, as a PIL RGB image."""
        target = path or os.path.join(self.folder, "shot.png")
        env = self.env()
        env["WAYLAND_DISPLAY"] = "wayland-0"
        if os.path.exists(target):
            os.remove(target)
        status, _, err = run_quiet(["gnome-screenshot", "-f", target], env=env)
        if status != 0 or not os.path.exists(target):
            raise HarnessError(f"gnome-screenshot failed ({status}): {err.strip()}")
        image = Image.open(target).convert("RGB")
        image.load()
        return image

    def kill_xwayland(self):
        """Kills the session's Xwayland as a crash would; returns the monotonic time before."""
        before = time.monotonic()
        os.kill(self.xwayland, signal.SIGKILL)
        return before

    def stop(self):
        for game in list(self.games):
            game.kill()
            game.release()
        stop(self.shell, timeout=10)
        for bus in self.buses:
            stop(bus, timeout=10)
        if not self._log.closed:
            self._log.close()
        shutil.rmtree(self.folder, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()
        return False


class GnomeGame(DesktopGame):
    """A game on the session's Xwayland; its screenshots come from the shell, cropped where the
    window lies."""

    def screenshot(self, path=None):
        x, y = self.client_origin()
        try:
            whole = self.xvfb.screenshot()
        except HarnessError as e:
            self.fail(str(e))
        image = whole.crop((x, y, x + 600, y + 600))
        if path:
            os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
            image.save(path)
        return image
