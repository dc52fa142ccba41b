#!/usr/bin/env bash
# The C API library's dynamic symbol table holds the functions kxv.h
# declares, and nothing else that the library defines.
set -euo pipefail
library=$1
header=$2
want=$(grep -o -E '^KXV_CAPI [^(]*\bkxv_[a-z_]+\(' "$header" | grep -o -E 'kxv_[a-z_]+\(' | tr -d '(' | LC_ALL=C sort)
actual=$(nm -D --defined-only "$library" | awk '{print $3}' | grep -v -E '^(_init|_fini|_edata|_end|__bss_start)$' | LC_ALL=C sort)
if [ "$actual" != "$want" ]; then
  echo "exported symbols differ from the declarations in $header:"
  diff <(echo "$want") <(echo "$actual") || true
  exit 1
fi
echo "$(echo "$actual" | wc -l) functions, as declared"
