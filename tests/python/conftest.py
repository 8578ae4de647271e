"""Shared set-up of the Python module's tests: a private HOME, XDG folders and
TMPDIR for the run (made before zolta is imported, so its preference store is
never the user's), the corpus and zolta-cli from the build, and helpers that
run zolta-cli the way the CLI tests do."""

import atexit
import os
import shutil
import subprocess
import tempfile

import pytest

_root = tempfile.mkdtemp(prefix="zolta-pytest-")
for name, sub in (("HOME", "home"), ("XDG_CONFIG_HOME", "home/.config"), ("XDG_DATA_HOME", "home/.local/share"),
                  ("XDG_CACHE_HOME", "home/.cache"), ("TMPDIR", "tmp")):
    os.makedirs(os.path.join(_root, sub), exist_ok=True)
    os.environ[name] = os.path.join(_root, sub)
tempfile.tempdir = None  # TMPDIR is read again

CORPUS = os.environ.get("ZOLTA_CORPUS_DIR", os.path.join(os.path.dirname(__file__), "../../../shared/corpus"))
SOUNDS = os.path.join(CORPUS, "sounds")
CLI = os.environ.get("ZOLTA_CLI", "zolta-cli")


# Removed after pytest's own clean-up of its temporary folders (atexit runs
# the later registrations first).
atexit.register(shutil.rmtree, _root, True)


def sound(name):
    return os.path.join(SOUNDS, name)


def run_cli(*args, check=True):
    """Runs zolta-cli; its CompletedProcess (text)."""
    result = subprocess.run([CLI, *map(str, args)], capture_output=True, text=True)
    if check and result.returncode != 0:
        raise AssertionError("zolta-cli %s failed: %s" % (" ".join(map(str, args)), result.stderr))
    return result


def cli_error(*args):
    """The error line zolta-cli prints for a failing command, without its "zolta-cli: " prefix."""
    result = run_cli(*args, check=False)
    assert result.returncode != 0, "zolta-cli %s succeeded" % " ".join(map(str, args))
    lines = [line for line in result.stderr.splitlines() if line.startswith("zolta-cli: ")]
    assert lines, result.stderr
    return lines[-1][len("zolta-cli: "):]


@pytest.fixture
def chord():
    return sound("chord_vibrato_mono_16bit_44k.wav")


@pytest.fixture(scope="session")
def chord_set():
    import zolta
    return zolta.analyze(sound("chord_vibrato_mono_16bit_44k.wav"))
