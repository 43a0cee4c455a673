"""What the desktop tests share: a failure that says what went wrong, and a command that
must succeed."""
import subprocess
import sys


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def run(cmd, **kw):
    """Runs a command, failing the test with its output when it does not exit 0."""
    result = subprocess.run(cmd, capture_output=True, text=True, **kw)
    if result.returncode != 0:
        fail("%s exited %d:\n%s%s" % (" ".join(cmd), result.returncode, result.stdout,
                                      result.stderr))
    return result
