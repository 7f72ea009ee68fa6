"""The uninstall: cmake -P <build>/uninstall.cmake after cmake --install."""

import os
import shutil
import tempfile
import unittest

from installed_copy import PREFIX, keep_install_record, tree
from launching import BUILD, run


class Uninstall(unittest.TestCase):
    """cmake -P <build>/uninstall.cmake after cmake --install: every file goes, and every
    folder the install made; the folders and files that were there before stay."""

    def test_uninstall_leaves_what_was_there_before(self):
        keep_install_record(self.__class__)
        cases = [
            # Some of the prefix's folders are there already, one holds another program's file.
            ("usr/bin/other", "usr/share/man/man1/", "usr/share/applications/"),
            # Nothing is there, not even the staging folder.
            (),
        ]
        for there in cases:
            with self.subTest(there=there):
                tmp = tempfile.mkdtemp(prefix="quivara-uninstall-")
                self.addCleanup(shutil.rmtree, tmp, ignore_errors=True)
                stage = os.path.join(tmp, "stage")
                for path in there:
                    os.makedirs(os.path.join(stage, os.path.dirname(path)), exist_ok=True)
                    if not path.endswith("/"):
                        with open(os.path.join(stage, path), "w") as f:
                            f.write("another program\n")
                before = tree(stage) if there else None
                env = dict(os.environ, DESTDIR=stage)
                status, out, err = run(["cmake", "--install", BUILD, "--prefix", PREFIX],
                                       env=env, timeout=60)
                self.assertEqual(status, 0, out + err)
                self.assertIn("usr/share/quivara/img/estados/", tree(stage))
                status, out, err = run(["cmake", "-P", os.path.join(BUILD, "uninstall.cmake")])
                self.assertEqual(status, 0, out + err)
                if there:
                    self.assertEqual(tree(stage), before)
                else:
                    self.assertFalse(os.path.lexists(stage), sorted(tree(stage))[:20])
                # A second time there is nothing left to remove, and it says so.
                status, out, err = run(["cmake", "-P", os.path.join(BUILD, "uninstall.cmake")])
                self.assertNotEqual(status, 0)
                self.assertIn("nothing to remove", out + err)


if __name__ == "__main__":
    unittest.main(verbosity=2)
