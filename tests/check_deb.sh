#!/usr/bin/env bash
# The Debian package as a user meets it: its file name and control fields,
# its dependencies met on this system (apt-get's simulation), then its files
# in a root: the C library's SONAME and links, the installed C example built
# with pkg-config and with find_package and run without LD_LIBRARY_PATH, one
# Python call on Debian's python3 and one Octave call, which must agree.
#
#   tests/check_deb.sh <build dir>            unpacks into a scratch root
#   tests/check_deb.sh <build dir> --system   installs it with apt-get (root),
#                                             checks, then purges it
set -euo pipefail
build=$(cd "$1" && pwd)
mode=${2:-scratch}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
arch=$(dpkg --print-architecture)
deb=$build/kxvlibr_${version}_${arch}.deb
[ -f "$deb" ] || { echo "no $deb: run cpack in $build"; exit 1; }
fail() { echo "check_deb: $*" >&2; exit 1; }

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = kxvlibr ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
python=$(/usr/bin/python3 -c 'import sys; print("%d.%d" % sys.version_info[:2])')
next=$(/usr/bin/python3 -c 'import sys; print("%d.%d" % (sys.version_info[0], sys.version_info[1] + 1))')
depends=$(field Depends)
for dep in "python3 (>= $python)" "python3 (<< $next)" python3-numpy "libc6 (>= " \
           "libstdc++6 (>= "; do
  [[ "$depends" == *"$dep"* ]] || fail "Depends lacks $dep: $depends"
done
simulated=$(apt-get -s -o Debug::NoLocking=1 install "$deb" 2>&1) || fail "$simulated"
grep -q '^0 upgraded, 1 newly installed, 0 to remove' <<<"$simulated" \
  || fail "its dependencies are not met here: $simulated"

work=$build/deb-check
rm -rf "$work"
mkdir -p "$work"
if [ "$mode" = --system ]; then
  [ "$(id -u)" -eq 0 ] || fail "--system installs the package: run as root"
  [ "$(dpkg-query -W -f='${db:Status-Status}' kxvlibr 2>/dev/null)" != installed ] \
    || fail "kxvlibr is installed already; not touching it"
  trap 'apt-get purge -y -q kxvlibr >/dev/null 2>&1 || true' EXIT
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$deb" >/dev/null
  root=
else
  root=$work/root
  dpkg-deb -x "$deb" "$root"
fi

usr=$root/usr
for f in lib/libkxvlibr.so lib/libkxvlibr.so.1 "lib/libkxvlibr.so.$version" include/kxv.h \
         include/KXVLiBr.h include/KXVLiBr/model.hpp lib/libkxvlibr_core.a lib/KXVLiBr.so \
         lib/pkgconfig/kxvlibr.pc lib/cmake/KXVLiBr/KXVLiBrConfig.cmake \
         lib/python3/dist-packages/kxvlibr/__init__.py \
         lib/python3/dist-packages/kxvlibr/_build_info.py \
         lib/python3/dist-packages/kxvlibr/KXVLiBr.so \
         share/kxvlibr/matlab/+kxvlibr/gateway.mex share/kxvlibr/matlab/+kxvlibr/enthalpy.m \
         share/doc/kxvlibr/INSTALL.txt share/doc/kxvlibr/examples/c/example.c bin/kxvhost; do
  [ -e "$usr/$f" ] || fail "not in the package: /usr/$f"
done
ls "$usr"/lib/python3/dist-packages/kxvlibr/_core.cpython-*.so >/dev/null \
  || fail "not in the package: the Python extension"
[ "$(readlink "$usr/lib/libkxvlibr.so")" = libkxvlibr.so.1 ] || fail "libkxvlibr.so link"
[ "$(readlink "$usr/lib/libkxvlibr.so.1")" = "libkxvlibr.so.$version" ] || fail "SONAME link"
objdump -p "$usr/lib/libkxvlibr.so.$version" | grep -Eq 'SONAME +libkxvlibr\.so\.1$' \
  || fail "libkxvlibr's SONAME is not libkxvlibr.so.1"

# The C example with pkg-config: a scratch root is a private prefix, where
# the program records the library's directory (an rpath); /usr needs none.
example=$usr/share/doc/kxvlibr/examples/c
cd "$work"
if [ -n "$root" ]; then
  export PKG_CONFIG_PATH=$usr/lib/pkgconfig
  rpath=("-Wl,-rpath,$(pkg-config --variable=libdir kxvlibr)")
else
  rpath=()
fi
[ "$(pkg-config --modversion kxvlibr)" = "$version" ] || fail "pkg-config --modversion"
# shellcheck disable=SC2046
cc -std=c99 -Wall -Wextra -Wpedantic -Werror "$example/example.c" \
  $(pkg-config --cflags --libs kxvlibr) "${rpath[@]}" -o c_example
objdump -p c_example | grep -Eq 'NEEDED +libkxvlibr\.so\.1$' || fail "the example needs no libkxvlibr.so.1"
resolved=$(env -u LD_LIBRARY_PATH ldd ./c_example | awk '/libkxvlibr/ {print $3}')
[ "$(readlink -f "$resolved")" = "$(readlink -f "$usr/lib/libkxvlibr.so.1")" ] \
  || fail "the example loads $resolved, not the package's library"
c_out=$(env -u LD_LIBRARY_PATH ./c_example)
# The same example as a CMake project finds the package.
cmake -S "$example" -B cmake_example -DCMAKE_PREFIX_PATH="$usr" >/dev/null
cmake --build cmake_example >/dev/null
[ "$(env -u LD_LIBRARY_PATH cmake_example/kxvlibr_c_example)" = "$c_out" ] \
  || fail "the CMake-built example prints otherwise"
h_c=$(sed -n 's/^h(50 C, 0.5, 10 kPa) = \([0-9.]*\) J\/g.*/\1/p' <<<"$c_out")
[ -n "$h_c" ] || fail "the C example printed: $c_out"

# Python: Debian's interpreter, the package from the root, on its extension.
site=$usr/lib/python3/dist-packages
if [ -n "$root" ]; then
  python_env=(PYTHONPATH="$site")
else
  python_env=(-u PYTHONPATH)
fi
h_py=$(cd "$work" && env -u KXVLIBR_MODULE "${python_env[@]}" PYTHONDONTWRITEBYTECODE=1 \
  /usr/bin/python3 -c "
import kxvlibr, os
assert os.path.samefile(kxvlibr.__file__, '$site/kxvlibr/__init__.py'), kxvlibr.__file__
assert isinstance(kxvlibr.load(), kxvlibr.Compiled)
print('%.7f' % kxvlibr.enthalpy(50, 0.5, 10))")
# Octave: the package folder on the path.
h_m=$(octave-cli --norc --no-history --quiet --eval "
addpath('$usr/share/kxvlibr/matlab');
assert(strncmp(which('kxvlibr.enthalpy'), '$usr/share/kxvlibr/matlab', numel('$usr/share/kxvlibr/matlab')));
printf('%.7f\n', kxvlibr.enthalpy(50, 0.5, 10));")
if [ "$h_c" != "$h_py" ] || [ "$h_c" != "$h_m" ]; then
  fail "h(50, 0.5, 10): C $h_c, Python $h_py, Octave $h_m"
fi

# kxvhost from bin: its help, and a call of the module it finds in lib (no
# module beside it, none named in the environment).
help=$(env -u KXVLIBR_MODULE "$usr/bin/kxvhost" --help) || fail "kxvhost --help failed"
grep -q '^usage: kxvhost' <<<"$help" || fail "kxvhost --help printed: $help"
h_host=$(env -u KXVLIBR_MODULE "$usr/bin/kxvhost" LiBrKXVh 50 0.5 10 |
  sed -n 's/^ *h *= \([0-9.]*\) J\/g$/\1/p')
[ "$h_host" = "$h_c" ] || fail "kxvhost from bin: h = '$h_host', the C API $h_c"
# The documentation site, when the build made it.
if grep -q '^KXVLIBR_DOCS:BOOL=ON' "$build/CMakeCache.txt"; then
  [ -f "$usr/share/doc/kxvlibr/html/index.html" ] || fail "no site in share/doc/kxvlibr/html"
  [ -f "$usr/share/doc/kxvlibr/html/reference/functions.html" ] || fail "no reference in the site"
fi

if [ "$mode" = --system ]; then
  apt-get purge -y -q kxvlibr >/dev/null
  trap - EXIT
  [ -z "$(dpkg-query -W -f='${db:Status-Status}' kxvlibr 2>/dev/null)" ] \
    || [ "$(dpkg-query -W -f='${db:Status-Status}' kxvlibr)" = not-installed ] \
    || fail "dpkg still lists kxvlibr after its removal"
  for f in /usr/lib/libkxvlibr.so.1 /usr/lib/python3/dist-packages/kxvlibr/__init__.py \
           /usr/share/kxvlibr/matlab /usr/lib/pkgconfig/kxvlibr.pc /usr/bin/kxvhost; do
    [ ! -e "$f" ] || fail "left after removal: $f"
  done
fi
rm -rf "$work"
echo "check_deb: $(basename "$deb") ($mode): C, Python, Octave and kxvhost give h = $h_c J/g"
