#!/usr/bin/env bash
# Installs the build tree into a staging prefix, then configures, builds and
# runs tests/consumer against that prefix as a separate project.
set -euo pipefail
build=$1 source=$2
stage=$build/stage
rm -rf "$stage" "$build/consumer" "$build/consumer_c"
cmake --install "$build" --prefix "$stage" >/dev/null
for f in lib/KXVLiBr.so include/KXVLiBr.h include/KXVLiBr/model.hpp lib/libkxvlibr_core.a include/kxv.h lib/libkxvlibr.so \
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
"$build/consumer_c/kxvlibr_c_example"
# Every function as the C API describes it: the name list of the module's
# exports is the set of export names it prints.
described=$("$build/consumer_c/kxvlibr_c_describe")
echo "$described"
# A function of the C API alone shows "-" for its export.
for name in $(echo "$described" | awk '$3 ~ /^\(/ && $2 != "-" {print $2}' | sort -u); do
  grep -q -- "$name" "$source/src/host/KXVLiBr.def" || { echo "no export $name"; exit 1; }
done
