"""Runs window test modules as `python -m unittest -v MODULE...` does, with one difference:
when every test passed but a check could not be made (a test or a subtest skipped, with its
reason), it ends with status SKIPPED, which CTest reports as a skipped test (SKIP_RETURN_CODE)
in its summary, so that no check passes silently. The reasons are printed at the end.

    python3 run_tests.py MODULE..."""

import sys
import unittest

# CTest's SKIP_RETURN_CODE for the window tests (tests/e2e/CMakeLists.txt).
SKIPPED = 77


def main(modules):
    suite = unittest.defaultTestLoader.loadTestsFromNames(modules)
    result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
    if not result.wasSuccessful():
        return 1
    if result.testsRun == 0:
        print("run_tests: no test ran", flush=True)
        return 1
    if result.skipped:
        print("\nSKIPPED: checks that could not be made:")
        for test, reason in result.skipped:
            print(f"  {test}: {reason}")
        sys.stdout.flush()
        return SKIPPED
    return 0


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: run_tests.py MODULE...")
    sys.exit(main(sys.argv[1:]))
