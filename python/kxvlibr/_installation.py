"""What a package built with its compiled extension must hold, and the
errors that name what is missing.

A build with the extension (the wheel, pip install, cmake --install, the
build tree's package) writes _build_info.py beside the package. Such a
package stops at import, naming the file, when the extension or the module
file is missing or the extension does not load into this interpreter (built
for another Python). A package without either (the sources alone) stops at
import too and says how to build the extension.
"""

import glob
import importlib.machinery
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
EXTENSION = "_core"


def _build_info():
    try:
        from . import _build_info
    except ImportError:
        return None
    return _build_info


def _this_python():
    return f"Python {sys.version_info.major}.{sys.version_info.minor} ({sys.executable})"


def _reinstall():
    return ("reinstall the package for this Python: pip install --force-reinstall --no-deps "
            "<the wheel built for it>, or pip install --no-build-isolation <the sources>")


def extension_error(error):
    """The ImportError to raise when kxvlibr._core does not import (error):
    the package reads every function's description through it."""
    info = _build_info()
    found = sorted(os.path.basename(f) for f in glob.glob(os.path.join(HERE, EXTENSION + ".*")))
    if info is None and not found:
        return ImportError(f"kxvlibr: the package in {HERE} has no compiled extension "
                           f"{EXTENSION}, through which it reads the library: build it "
                           "(cmake, with pybind11 and the Python headers: the package is then "
                           "in build/python) or pip install <the sources or a wheel>",
                           name=f"kxvlibr.{EXTENSION}")
    wanted = EXTENSION + importlib.machinery.EXTENSION_SUFFIXES[0]
    built_for = f" (built for Python {info.PYTHON})" if info is not None else ""
    if wanted in found:  # this Python's file, which does not load: say why
        text = (f"kxvlibr: the compiled extension {os.path.join(HERE, wanted)} does not load "
                f"into {_this_python()}: {error}; {_reinstall()}")
    elif found:
        text = (f"kxvlibr: the compiled extension in {HERE} does not load into "
                f"{_this_python()}, which loads {wanted}: there is {', '.join(found)}"
                f"{built_for}. Use the Python it was built for, or {_reinstall()}")
    else:
        text = (f"kxvlibr: the package in {HERE} was built with its compiled extension "
                f"{info.EXTENSION}{built_for}, which is missing; {_reinstall()}")
    return ImportError(text, name=f"kxvlibr.{EXTENSION}")


def module_file_error():
    """The ImportError to raise when a package built with the module file
    beside it (for kxvlibr.load() and call_raw) has lost it, else None."""
    info = _build_info()
    if info is None or os.path.exists(os.path.join(HERE, info.MODULE_FILE)):
        return None
    return ImportError(f"kxvlibr: the module file {os.path.join(HERE, info.MODULE_FILE)}, "
                       f"installed with the package, is missing; {_reinstall()}")
