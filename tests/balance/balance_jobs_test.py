#!/usr/bin/env python3
"""How many battles the balance test runs at once: what the environment says,
never more than the processors its CTest registration claims."""
import os
import sys
import unittest

sys.dont_write_bytecode = True  # the tree stays clean after a run
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import balance_test as bt  # noqa: E402

CPUS = len(os.sched_getaffinity(0))


class JobCount(unittest.TestCase):
    def test_the_environment_decides_within_the_claim(self):
        cases = [
            # (environment, parent command line, max jobs, expected (jobs, source))
            ({"ARENA_BALANCE_JOBS": "3"}, ["ctest", "-j6"], 8, (3, "ARENA_BALANCE_JOBS")),
            ({"ARENA_BALANCE_JOBS": "12"}, [], 8, (8, "ARENA_BALANCE_JOBS")),
            ({"CTEST_PARALLEL_LEVEL": "2"}, ["ctest", "-j6"], 8, (2, "CTEST_PARALLEL_LEVEL")),
            ({"ARENA_BALANCE_JOBS": "", "CTEST_PARALLEL_LEVEL": "x"}, ["/usr/bin/ctest", "-j4"], 8, (4, "ctest -j")),
            ({}, ["ctest", "-j", "3", "-L", "balance"], 8, (3, "ctest -j")),
            ({}, ["ctest", "--parallel", "5"], 8, (5, "ctest -j")),
            ({}, ["ctest", "--parallel=16"], 8, (8, "ctest -j")),
            ({"ARENA_BALANCE_JOBS": "0"}, ["ctest", "-L", "balance"], 64, (CPUS, "processors")),
            ({}, ["python3", "-j4"], 1, (1, "processors")),
            ({}, [], 2, (min(CPUS, 2), "processors")),
        ]
        for environ, cmdline, max_jobs, expected in cases:
            with self.subTest(environ=environ, cmdline=cmdline, max_jobs=max_jobs):
                self.assertEqual(bt.job_count(max_jobs, environ, cmdline), expected)


if __name__ == "__main__":
    unittest.main()
