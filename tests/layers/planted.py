"""Helpers of the source-tree checks' tests: plant a small tree of files in a
temporary folder, run a check script on it, collect failures."""

import os
import subprocess
import sys
import tempfile


class CheckTest:
    """Runs one check script from the command line `<test> <script> <repository>`."""

    def __init__(self, prefix):
        self.script, self.repository = sys.argv[1], sys.argv[2]
        self.prefix = prefix
        self.failures = []
        self.count = 0

    def run(self, root):
        """The check's exit code and report for the tree at root."""
        result = subprocess.run([sys.executable, self.script, "--root", root], capture_output=True, text=True)
        return result.returncode, result.stdout

    def run_planted(self, files):
        """Plants the {path: text} files in a fresh folder and runs the check there."""
        with tempfile.TemporaryDirectory(prefix=self.prefix) as root:
            for path, text in files.items():
                full = os.path.join(root, path)
                os.makedirs(os.path.dirname(full), exist_ok=True)
                with open(full, "w") as f:
                    f.write(text)
            return self.run(root)

    def expect_repository_passes(self, problem):
        self.count += 1
        code, out = self.run(self.repository)
        if code != 0:
            self.failures.append(problem + ":\n" + out)

    def fail(self, text):
        self.failures.append(text)

    def finish(self):
        for f in self.failures:
            print("FAIL:", f)
        print(f"{self.count - len(self.failures)} of {self.count} cases passed")
        sys.exit(1 if self.failures else 0)
