"""Builds the compiled part of the Python package kxvlibr with the project's
own CMake build: the extension kxvlibr._core and the module file beside it.

The CMake build stages the package in <build>/python/kxvlibr; what it makes
there (the extension, the module file: the files that are not Python, and
_build_info.py) goes into the wheel beside the package's Python sources.
The metadata is in pyproject.toml; the version is the CMake project's.

Environment: KXVLIBR_CMAKE_ARGS, more arguments for the CMake configure
step; CMAKE_BUILD_PARALLEL_LEVEL, the build's jobs (default: every CPU).
The build tree is build-python/ (setuptools' build base), kept between runs.
"""

import os
import re
import shlex
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext
from setuptools.command.build_py import build_py

ROOT = Path(__file__).resolve().parent
# The targets that make the staged package: the module's copy, the extension
# and the machines' extension.
TARGETS = ("kxvlibr_python_stage", "kxvlibr_python", "kxvlibr_python_machines")


def cmake_version():
    text = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    return re.search(r"project\(KXVLiBr\s+VERSION\s+([0-9.]+)", text).group(1)


class FreshPackage(build_py):
    """Starts the package's build directory afresh, so that a file gone from
    the sources does not reach the wheel from an earlier build."""

    def run(self):
        shutil.rmtree(Path(self.build_lib) / "kxvlibr", ignore_errors=True)
        super().run()


class CMakeBuild(build_ext):
    """Runs CMake for the extension instead of compiling sources itself."""

    def build_extension(self, ext):
        if self.inplace or getattr(self, "editable_mode", False):
            sys.exit("kxvlibr: no editable install (it would put the build's files among the "
                     "sources); develop with the CMake build: PYTHONPATH=build/python")
        if shutil.which("cmake") is None:
            sys.exit("kxvlibr: building the extension needs CMake (Debian: cmake), "
                     "a C++17 compiler, pybind11 (pybind11-dev) and the Python headers "
                     "(python3-dev)")
        tree = Path(self.build_temp).resolve() / "cmake"
        configure = ["cmake", "-S", str(ROOT), "-B", str(tree), "-DCMAKE_BUILD_TYPE=Release",
                     f"-DKXVLIBR_PYTHON={sys.executable}",
                     "-DKXVLIBR_PYTHON_EXTENSION_REQUIRED=ON", "-DKXVLIBR_TESTS=OFF",
                     "-DKXVLIBR_BENCH=OFF",
                     *shlex.split(os.environ.get("KXVLIBR_CMAKE_ARGS", ""))]
        jobs = self.parallel or os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or os.cpu_count()
        subprocess.run(configure, check=True)
        subprocess.run(["cmake", "--build", str(tree), "--target", *TARGETS,
                        "--parallel", str(jobs)], check=True)

        staged = tree / "python" / "kxvlibr"
        made = sorted(f for f in staged.iterdir()
                      if f.is_file() and (f.suffix != ".py" or f.name == "_build_info.py"))
        extension = Path(self.get_ext_filename(ext.name)).name
        if not (staged / extension).exists():
            sys.exit(f"kxvlibr: the CMake build made no {extension} in {staged} "
                     f"(for {sys.executable})")
        out = Path(self.get_ext_fullpath(ext.name)).parent
        out.mkdir(parents=True, exist_ok=True)
        for f in made:
            shutil.copy2(f, out / f.name)


setup(
    version=cmake_version(),
    package_dir={"": "python"},
    packages=["kxvlibr"],
    ext_modules=[Extension("kxvlibr._core", sources=[])],
    cmdclass={"build_py": FreshPackage, "build_ext": CMakeBuild},
    options={"build": {"build_base": "build-python"}},
)
