#!/usr/bin/env bash
# Installs the build tree into a staging prefix, then configures, builds and
# runs tests/consumer and tests/consumer_c against that prefix as separate
# projects (without LD_LIBRARY_PATH), checks the C library's SONAME and
# links, and builds the installed C example with pkg-config.
set -euo pipefail
build=$1 source=$2
stage=$build/stage
rm -rf "$stage" "$build/consumer" "$build/consumer_c"
cmake --install "$build" --prefix "$stage" >/dev/null
for f in lib/KXVLiBr.so include/KXVLiBr.h include/KXVLiBr/model.hpp lib/libkxvlibr_core.a include/kxv.h lib/libkxvlibr.so \
         lib/libkxvlibr.so.1 lib/pkgconfig/kxvlibr.pc \
         lib/cmake/KXVLiBr/KXVLiBrConfig.cmake lib/cmake/KXVLiBr/KXVLiBrConfigVersion.cmake \
         lib/python3/dist-packages/kxvlibr/__init__.py lib/python3/dist-packages/kxvlibr/KXVLiBr.so; do
  [ -e "$stage/$f" ] || { echo "not installed: $f"; exit 1; }
done
cmake -S "$source/tests/consumer" -B "$build/consumer" -DCMAKE_PREFIX_PATH="$stage" >/dev/null
cmake --build "$build/consumer" >/dev/null
"$build/consumer/kxvlibr_consumer"
# The C API from a C program.
cmake -S "$source/tests/consumer_c" -B "$build/consumer_c" -DCMAKE_PREFIX_PATH="$stage" >/dev/null
cmake --build "$build/consumer_c" >/dev/null
env -u LD_LIBRARY_PATH "$build/consumer_c/kxvlibr_c_example"

# The C library as programs record it: libkxvlibr.so.1, with its links.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ "$(readlink "$stage/lib/libkxvlibr.so")" = libkxvlibr.so.1 ]
[ "$(readlink "$stage/lib/libkxvlibr.so.1")" = "libkxvlibr.so.$version" ]
objdump -p "$stage/lib/libkxvlibr.so.$version" | grep -Eq 'SONAME +libkxvlibr\.so\.1$'
objdump -p "$build/consumer_c/kxvlibr_c_example" | grep -Eq 'NEEDED +libkxvlibr\.so\.1$'
# The installed C example and notes; the example built with pkg-config
# (the prefix is private: the program records the library's directory).
doc=$stage/share/doc/kxvlibr
for f in INSTALL.txt examples/c/example.c examples/c/describe.c examples/c/CMakeLists.txt; do
  [ -e "$doc/$f" ] || { echo "not installed: share/doc/kxvlibr/$f"; exit 1; }
done
export PKG_CONFIG_PATH=$stage/lib/pkgconfig
[ "$(pkg-config --modversion kxvlibr)" = "$version" ]
[ "$(pkg-config --variable=module kxvlibr)" -ef "$stage/lib/KXVLiBr.so" ]
# shellcheck disable=SC2046
cc -std=c99 -Wall -Wextra -Wpedantic -Werror "$doc/examples/c/example.c" \
  $(pkg-config --cflags --libs kxvlibr) -Wl,-rpath,"$(pkg-config --variable=libdir kxvlibr)" \
  -o "$build/consumer_c/pkg_config_example"
[ "$(env -u LD_LIBRARY_PATH "$build/consumer_c/pkg_config_example")" = \
  "$(env -u LD_LIBRARY_PATH "$build/consumer_c/kxvlibr_c_example")" ]
# The installed notes name every installed file: by its path or its name, or
# a directory or pattern of the notes holds it.
python3 - "$stage" "$doc/INSTALL.txt" <<'PY'
import fnmatch, os, re, sys
stage, notes = sys.argv[1:]
tokens = set(re.findall(r"[\w.+*<>-]+(?:/[\w.+*<>-]*)*", open(notes).read()))
unnamed = []
for top, dirs, files in os.walk(stage):
    for f in files:
        path = os.path.relpath(os.path.join(top, f), stage)
        if not (path in tokens or f in tokens
                or any(t.endswith("/") and path.startswith(t) for t in tokens)
                or any("*" in t and fnmatch.fnmatch(path, t) for t in tokens)):
            unnamed.append(path)
if unnamed:
    sys.exit("INSTALL.txt does not name: " + ", ".join(sorted(unnamed)))
PY

# Every function as the C API describes it: each export name it prints is
# an export of the installed module.
described=$(env -u LD_LIBRARY_PATH "$build/consumer_c/kxvlibr_c_describe")
echo "$described"
exports=$(nm -D --defined-only "$stage/lib/KXVLiBr.so" | awk '{print $3}')
# A function of the C API alone shows "-" for its export.
for name in $(echo "$described" | awk '$3 ~ /^\(/ && $2 != "-" {print $2}' | sort -u); do
  echo "$exports" | grep -qx -- "$name" || { echo "no export $name"; exit 1; }
done
