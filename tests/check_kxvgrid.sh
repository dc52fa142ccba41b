#!/usr/bin/env bash
# kxvgrid over another module: it calls the exports that module lists, with
# the input counts their calling sequences show and as many outputs as their
# units answers name.
#   check_kxvgrid.sh KXVGRID OTHER_MODULE
set -uo pipefail
grid=$1
other=$2
out=$("$grid" --module "$other") || { echo "kxvgrid --module $other failed"; exit 1; }
fail=0
check() {  # check WHAT EXPECTED ACTUAL
  if [ "$2" != "$3" ]; then echo "$1: $3 (want $2)"; fail=1; fi
}
# 31 temperatures and 33 mass fractions; OtherSum also with each of 11 pressures.
check "OtherSum calls" 12276 "$(grep -c '^OtherSum ' <<<"$out")"
check "OtherSplit calls" 1023 "$(grep -c '^OtherSplit ' <<<"$out")"
check "other lines" 0 "$(grep -vc '^Other\(Sum\|Split\) ' <<<"$out")"
results() {  # the distinct numbers of results of an export's lines
  awk -v name="$1" '$1 == name { for (i = 1; $i != ":"; ++i); print NF - i }' <<<"$out" | sort -u
}
check "OtherSum results" 1 "$(results OtherSum)"
check "OtherSplit results" 2 "$(results OtherSplit)"
# 10 + 0.5 and, for OtherSplit, 10 - 0.5 and 10 + 0.5.
check "OtherSum(10, 0.5)" 1 "$(grep -c '^OtherSum 4024000000000000 3fe0000000000000 : 4025000000000000$' <<<"$out")"
check "OtherSplit(10, 0.5)" 1 \
  "$(grep -c '^OtherSplit 4024000000000000 3fe0000000000000 : 4023000000000000 4025000000000000$' <<<"$out")"
[ $fail = 0 ] && echo "kxvgrid describes another module by its own answers"
exit $fail
