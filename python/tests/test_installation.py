"""A package built with its compiled extension, as installed: a copy missing
the extension or the module file, or holding an extension built for another
Python, stops at import and names the file; so do the sources alone.
With KXVLIBR_INSTALLED=1, the package under test is the one pip installed."""

import importlib.machinery
import importlib.metadata
import os
import shutil
import subprocess
import sys

import pytest

import kxvlibr

PACKAGE = os.path.dirname(os.path.abspath(kxvlibr.__file__))
SOURCES = os.path.abspath(os.path.join(os.path.dirname(__file__), os.pardir, "kxvlibr"))
INSTALLED = os.environ.get("KXVLIBR_INSTALLED") == "1"

built = pytest.mark.skipif(not os.path.exists(os.path.join(PACKAGE, "_build_info.py")),
                           reason="the package under test was not built with its extension")


def _import(site, tmp_path, code="import kxvlibr; print(type(kxvlibr.load()).__name__)"):
    env = {k: v for k, v in os.environ.items() if k not in ("KXVLIBR_MODULE", "PYTHONPATH")}
    env.update(PYTHONPATH=str(site), PYTHONDONTWRITEBYTECODE="1")
    return subprocess.run([sys.executable, "-c", code], env=env, cwd=tmp_path,
                          capture_output=True, text=True, check=False)


@pytest.fixture
def copy(tmp_path):
    """A copy of the package under test, in its own site directory."""
    site = tmp_path / "site"
    shutil.copytree(PACKAGE, site / "kxvlibr",
                    ignore=shutil.ignore_patterns("__pycache__"))
    return site


EXTENSION = "_core" + importlib.machinery.EXTENSION_SUFFIXES[0]  # as this Python names it


def _extension(site):
    return site / "kxvlibr" / EXTENSION


@built
def test_the_copy_imports_on_the_compiled_path(copy, tmp_path):
    run = _import(copy, tmp_path)
    assert run.returncode == 0 and run.stdout.split() == ["Compiled"], run.stderr


@built
def test_without_its_extension_it_says_which_file_is_missing(copy, tmp_path):
    _extension(copy).unlink()
    run = _import(copy, tmp_path)
    assert run.returncode == 1
    last = run.stderr.strip().splitlines()[-1]
    assert last.startswith("ImportError: kxvlibr: the package in ")
    assert f"was built with its compiled extension {EXTENSION}" in last
    assert "which is missing; reinstall the package for this Python" in last


@built
def test_an_extension_for_another_python_is_named_not_passed_over(copy, tmp_path):
    other = "_core.cpython-39-x86_64-linux-gnu.so"
    _extension(copy).rename(copy / "kxvlibr" / other)
    run = _import(copy, tmp_path)
    assert run.returncode == 1
    last = run.stderr.strip().splitlines()[-1]
    v = sys.version_info
    assert f"does not load into Python {v.major}.{v.minor} ({sys.executable})" in last
    assert f"which loads {EXTENSION}: there is {other}" in last
    assert "Use the Python it was built for, or reinstall" in last


@built
def test_a_damaged_extension_is_named_with_the_loader_s_reason(copy, tmp_path):
    _extension(copy).write_bytes(b"not a shared object")
    run = _import(copy, tmp_path)
    assert run.returncode == 1
    last = run.stderr.strip().splitlines()[-1]
    assert last.startswith(f"ImportError: kxvlibr: the compiled extension {_extension(copy)} "
                           f"does not load into Python")
    assert "file too short" in last or "invalid ELF header" in last


@built
def test_without_the_module_file_it_says_which_file_is_missing(copy, tmp_path):
    (copy / "kxvlibr" / "KXVLiBr.so").unlink()
    run = _import(copy, tmp_path)
    assert run.returncode == 1
    last = run.stderr.strip().splitlines()[-1]
    assert last == (f"ImportError: kxvlibr: the module file {copy / 'kxvlibr' / 'KXVLiBr.so'}, "
                    f"installed with the package, is missing; reinstall the package for this "
                    f"Python: pip install --force-reinstall --no-deps <the wheel built for it>, "
                    f"or pip install --no-build-isolation <the sources>")


def test_the_sources_alone_say_what_they_need(tmp_path):
    """The package reads the library through its extension: without one it
    says so at import, and how to build it."""
    site = tmp_path / "site"
    shutil.copytree(SOURCES, site / "kxvlibr", ignore=shutil.ignore_patterns("__pycache__"))
    run = _import(site, tmp_path)
    assert run.returncode == 1
    last = run.stderr.strip().splitlines()[-1]
    assert last.startswith(f"ImportError: kxvlibr: the package in {site / 'kxvlibr'} has no "
                           "compiled extension _core, through which it reads the library")


@pytest.mark.skipif(not INSTALLED, reason="the package under test is not an installed wheel")
def test_the_installed_wheel_is_what_is_imported():
    assert not PACKAGE.startswith(os.path.dirname(SOURCES))
    assert os.path.dirname(PACKAGE) in {p for p in sys.path if p}
    assert importlib.metadata.version("kxvlibr") == kxvlibr.__version__
    files = {str(f) for f in importlib.metadata.files("kxvlibr")}
    assert {"kxvlibr/KXVLiBr.so", "kxvlibr/_build_info.py", f"kxvlibr/{EXTENSION}"} <= files
    assert kxvlibr.Compiled is not None and isinstance(kxvlibr.load(), kxvlibr.Compiled)
