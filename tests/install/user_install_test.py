"""As root: a throwaway user follows the README, from a copy of the sources to an install in
~/.local, starts the game from the menu and uninstalls it."""

import os
import pwd
import signal
import time
import unittest

from support.fresh_copy import export, the_commit

from installed_copy import USER_PATH, LauncherChecks, tree
from launching import run


class UserInstall(unittest.TestCase, LauncherChecks):
    """A user (a throwaway account made for the test) follows the README: a copy of the
    sources in the home folder, scripts/setup, cmake --install build --prefix "$HOME/.local";
    the menu entry is started with gio launch under the PATH of a login made before ~/.local
    existed; the uninstall leaves no trace in the home folder."""

    @classmethod
    def setUpClass(cls):
        if os.geteuid() != 0:
            raise unittest.SkipTest("making a user needs root")
        cls.user = f"quivara-t{os.getpid()}"
        status, out, err = run(["useradd", "--create-home", "--shell", "/bin/sh", "--user-group",
                                cls.user])
        if status != 0:
            raise AssertionError(f"useradd failed: {out}{err}")
        account = pwd.getpwnam(cls.user)
        cls.addClassCleanup(cls.remove_user, account.pw_uid)
        cls.home = account.pw_dir
        cls.checkout = os.path.join(cls.home, "quivara")
        export(the_commit(), cls.checkout)
        run(["chown", "-R", f"{cls.user}:{cls.user}", cls.checkout])
        cls.home_before = tree(cls.home)

    @classmethod
    def remove_user(cls, uid):
        """Ends what the test left running as the user (the session bus gio may have started),
        then removes the account and its home folder."""
        def owned():
            found = []
            for entry in os.listdir("/proc"):
                try:
                    if entry.isdigit() and os.stat(f"/proc/{entry}").st_uid == uid:
                        found.append(int(entry))
                except FileNotFoundError:
                    pass
            return found

        for _ in range(50):
            left = owned()
            if not left:
                break
            for pid in left:
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            time.sleep(0.1)
            # This process is their subreaper (MenuLaunch): they are its children now.
            for pid in left:
                try:
                    os.waitpid(pid, os.WNOHANG)
                except ChildProcessError:
                    pass
        status, out, err = run(["userdel", "--remove", cls.user])
        if status != 0:
            raise AssertionError(f"userdel {cls.user} failed: {out}{err}")

    def as_user(self, script, timeout=900):
        return run(["runuser", "-u", self.user, "--", "env", "-i", f"HOME={self.home}",
                    f"PATH={USER_PATH}", f"USER={self.user}", f"LOGNAME={self.user}",
                    "sh", "-c", f"cd ~/quivara && {script}"], timeout=timeout)

    def test_install_launch_from_the_menu_and_uninstall(self):
        status, out, err = self.as_user("nice -n 10 scripts/setup")
        self.assertEqual(status, 0, out + err)
        status, out, err = self.as_user('cmake --install build --prefix "$HOME/.local"')
        self.assertEqual(status, 0, out + err)
        local = os.path.join(self.home, ".local")
        for path in ("bin/quivara", "libexec/quivara/quivara", "share/quivara/img/SHOWG.ttf"):
            self.assertEqual(os.stat(os.path.join(local, path)).st_uid,
                             pwd.getpwnam(self.user).pw_uid, path)
        desktop = os.path.join(local, "share", "applications", "quivara.desktop")
        self.menu_launch_and_close(desktop, os.path.join(local, "libexec", "quivara", "quivara"),
                                   os.path.join(local, "share", "quivara"), path=USER_PATH,
                                   user=self.user, home=self.home)
        self.check_desktop_entry(desktop, local + "/bin/quivara", local + "/share/quivara")
        self.check_manual_page(os.path.join(local, "share", "man", "man6", "quivara.6.gz"),
                               local + "/bin/quivara", local + "/libexec/quivara/quivara",
                               local + "/share/quivara")
        status, out, err = self.as_user("cmake -P build/uninstall.cmake")
        self.assertEqual(status, 0, out + err)
        self.assertFalse(os.path.lexists(local), sorted(tree(local))[:20])
        left = {p for p in tree(self.home) - self.home_before
                if not p.startswith(("quivara/", ".cache/", ".dbus/"))}
        self.assertEqual(left, set())


if __name__ == "__main__":
    unittest.main(verbosity=2)
