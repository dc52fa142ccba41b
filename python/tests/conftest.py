"""The tests load the module by path: KXVLIBR_MODULE names the built module,
KXVLIBR_STAGE an installed prefix (both set by the test runner). The package
comes from KXVLIBR_PACKAGE (the build tree's staged package, with its
compiled extensions), or with KXVLIBR_INSTALLED=1 from where the
interpreter finds it (a wheel pip installed)."""

import os
import sys

import pytest

if os.environ.get("KXVLIBR_INSTALLED") != "1":  # else the package pip installed
    sys.path.insert(0, os.environ.get("KXVLIBR_PACKAGE")
                    or os.path.join(os.path.dirname(__file__), os.pardir))

import kxvlibr  # noqa: E402


def _path(variable):
    value = os.environ.get(variable)
    if not value:
        pytest.exit(f"{variable} is not set", returncode=2)
    return value


@pytest.fixture(scope="session")
def module_path():
    return _path("KXVLIBR_MODULE")


@pytest.fixture(scope="session")
def stage():
    return _path("KXVLIBR_STAGE")


@pytest.fixture(scope="session")
def protocol(module_path):
    """The module file, called over the protocol as a host calls it."""
    return kxvlibr.load(module_path)


@pytest.fixture(scope="session")
def compiled(module_path):
    """The compiled functions (kxvlibr.load() without a path)."""
    return kxvlibr.load()


@pytest.fixture(scope="session", params=["compiled", "protocol"])
def lib(request, module_path):
    """Each face of the package in turn: the compiled functions and the
    module over the protocol."""
    return request.getfixturevalue(request.param)
