#!/usr/bin/env bash
# The Python package as pip installs it, into a fresh virtual environment
# that sees Debian's numpy, matplotlib, pytest and Dask:
#   python3 -m build --wheel --no-isolation   dist/kxvlibr-<version>-<tags>.whl
#   pip install --no-build-isolation <sources>, imported from another
#   directory on the compiled path, then pip uninstall: nothing left behind;
#   pip install dist/*.whl, and the package's tests (python/tests) against it;
#   a wheel tagged for another Python refused; pip uninstall.
#
#   tests/check_wheel.sh <sources> <build dir>
# The build dir is a CMake build whose tests ran (its stage and kxvhost).
# Python: KXVLIBR_PYTHON, else Debian's /usr/bin/python3.
set -euo pipefail
source=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
python=${KXVLIBR_PYTHON:-/usr/bin/python3}
work=$build/wheel-check
fail() { echo "check_wheel: $*" >&2; exit 1; }
rm -rf "$work"
mkdir -p "$work/elsewhere"

cd "$source"
rm -f dist/kxvlibr-*.whl
"$python" -m build --wheel --no-isolation >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
wheels=(dist/kxvlibr-*.whl)
[ ${#wheels[@]} -eq 1 ] || fail "expected one wheel in dist: ${wheels[*]}"
wheel=$source/${wheels[0]}
tag=$("$python" -c 'import sys; print("cp%d%d" % sys.version_info[:2])')
[[ "$(basename "$wheel")" == kxvlibr-*-$tag-$tag-linux_*.whl ]] || fail "wheel tags: $wheel"
listing=$("$python" -m zipfile -l "$wheel")
for f in kxvlibr/__init__.py kxvlibr/KXVLiBr.so kxvlibr/_build_info.py "kxvlibr/_core.cpython-" \
         kxvlibr/kxvhost; do
  grep -q " *$f" <<<"$listing" || fail "not in the wheel: $f"
done

"$python" -m venv --system-site-packages "$work/venv"
venv_python=$work/venv/bin/python
site=$("$venv_python" -c 'import sysconfig; print(sysconfig.get_path("purelib"))')
pip=("$venv_python" -m pip --disable-pip-version-check --no-input -q)
installed() {
  cd "$work/elsewhere"
  env -u PYTHONPATH -u KXVLIBR_MODULE "$venv_python" -c "
import os, kxvlibr
assert os.path.dirname(kxvlibr.__file__) == os.path.join('$site', 'kxvlibr'), kxvlibr.__file__
assert isinstance(kxvlibr.load(), kxvlibr.Compiled), 'not on the compiled path'
assert kxvlibr.enthalpy(50, 0.5) == 107.29946056675499
print('imported', kxvlibr.__version__, 'from', kxvlibr.__file__)"
  cd "$source"
}
uninstalled() {
  "${pip[@]}" uninstall -y kxvlibr
  left=$(find "$site" -maxdepth 1 -iname 'kxvlibr*')
  [ -z "$left" ] || fail "pip uninstall left $left"
}

# From the sources, built in place by the same backend.
"${pip[@]}" install --no-index --no-build-isolation "$source"
installed
uninstalled

# The wheel, and the package's tests against it, from another directory.
"${pip[@]}" install --no-index "$wheel"
installed
# Its console script kxvhost: the help, and the worked chiller over the
# module the wheel carries, as the build's kxvhost computes it.
cd "$work/elsewhere"
help=$(env -u KXVLIBR_MODULE -u PYTHONPATH "$work/venv/bin/kxvhost" --help) \
  || fail "kxvhost --help from the wheel failed"
grep -q '^usage: kxvhost' <<<"$help" || fail "the wheel's kxvhost --help printed: $help"
[ "$(env -u KXVLIBR_MODULE -u PYTHONPATH "$work/venv/bin/kxvhost" chiller)" = \
  "$("$build/kxvhost" chiller)" ] || fail "the wheel's kxvhost chiller differs from the build's"
cd "$source"
cd "$work/elsewhere"
env -u PYTHONPATH KXVLIBR_INSTALLED=1 KXVLIBR_DASK_REQUIRED=1 \
  KXVLIBR_MODULE="$site/kxvlibr/KXVLiBr.so" KXVLIBR_STAGE="$build/stage" \
  KXVLIBR_KXVHOST="$build/kxvhost" PYTHONDONTWRITEBYTECODE=1 MPLBACKEND=Agg \
  "$venv_python" -m pytest -q -ra -p no:cacheprovider "$source/python/tests"
cd "$source"

# A wheel for another Python: pip refuses it by its tags.
other=$work/$(basename "$wheel" | sed "s/-$tag-$tag-/-cp30-cp30-/")
cp "$wheel" "$other"
if refusal=$("${pip[@]}" install --no-index "$other" 2>&1); then
  fail "pip installed a wheel for another Python"
fi
grep -q "is not a supported wheel on this platform" <<<"$refusal" || fail "$refusal"
uninstalled
rm -rf "$work"
echo "check_wheel: $(basename "$wheel"): built, installed, tested and removed"
