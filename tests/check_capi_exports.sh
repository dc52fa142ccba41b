#!/usr/bin/env bash
# The C API library's export table holds the functions kxv.h declares and
# nothing else that the library defines: read with nm from a shared object,
# or with the given objdump from a DLL, which must then import only from
# KERNEL32 and the C runtime, so the one file is all a user copies.
set -euo pipefail
library=$1
header=$2
objdump=${3:-}
want=$(grep -o -E '^KXV_CAPI [^(]*\bkxv_[a-z0-9_]+\(' "$header" | grep -o -E 'kxv_[a-z0-9_]+\(' | tr -d '(' | LC_ALL=C sort)
if [ -n "$objdump" ]; then
  dump=$("$objdump" -p "$library")
  actual=$(echo "$dump" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' |
    sed -n 's/^[[:space:]]*\[ *[0-9]*\] \(.*\)$/\1/p' | LC_ALL=C sort)
  imports=$(echo "$dump" | awk '/DLL Name:/ {print $3}' | LC_ALL=C sort)
  if [ "$imports" != "$(printf 'KERNEL32.dll\nmsvcrt.dll')" ]; then
    echo "$library imports from:"; echo "$imports"
    exit 1
  fi
else
  actual=$(nm -D --defined-only "$library" | awk '{print $3}' | grep -v -E '^(_init|_fini|_edata|_end|__bss_start)$' | LC_ALL=C sort)
fi
if [ "$actual" != "$want" ]; then
  echo "exported symbols differ from the declarations in $header:"
  diff <(echo "$want") <(echo "$actual") || true
  exit 1
fi
echo "$(echo "$actual" | wc -l) functions, as declared"
