#!/usr/bin/env bash
# kxvhost's sizings, ratings and capacity targets from the water circuits:
# every machine it offers either is computed in each kind or says it is
# not; a rated machine's sizing rated back at the conductances it printed
# gives the design's report again, to its printed digits; the single
# effect off its design balances its circuits; every class of refusal and
# of bad command line has its exit status and its words.
#   check_kxvhost_rating.sh KXVHOST
set -uo pipefail
host=$1
fail=0
expect() {  # expect STATUS PATTERN ARGS...: status and a line of the output
  local status=$1 pattern=$2
  shift 2
  local out rc
  out=$("$host" "$@" 2>&1)
  rc=$?
  if [ "$rc" != "$status" ] || ! grep -qF -- "$pattern" <<<"$out"; then
    echo "kxvhost $*: exit $rc (want $status), output:"; echo "$out"; echo "(wanted a line with: $pattern)"
    fail=1
  fi
}
# awk's test of a condition on named numbers: holds NAME=VALUE... CONDITION
holds() {
  local condition=${*: -1} vars=()
  for v in "${@:1:$#-1}"; do vars+=(-v "$v"); done
  awk "${vars[@]}" "BEGIN { exit !($condition) }"
}
# The report's parts: the exchangers' table's UA column, a value of the
# machine's report by its label, a circuit's outlet by its words, and the
# machine's report without its balances (round-off, which differs).
uas() { sed -n '/^exchanger  /,/^$/p' | sed '1d;$d' | grep -v '^Newton passes' | awk '{ print $(NF - 1) }'; }
duty() { awk -v k="$1" '$1 == k || $2 == k { for (i = 1; i < NF; ++i) if ($i == "=") { print $(i + 1); exit } }'; }
outlet() { grep -F -- "  $1  " | awk '{ print $(NF - 1) }'; }
machine_part() { awk 'NR == 1 { title = $0; next } $0 == title { p = 1 } p' | sed '/^balances/,$d'; }

# The machines kxvhost offers and the kinds of rows, from its own usage text.
machines=$("$host" --help | sed -n '/^MACHINE/,$p' | awk 'NR > 1 && /^  [a-z]/ { print $1 }')
[ -n "$machines" ] || { echo "kxvhost --help lists no machine"; fail=1; }
kinds=$("$host" --help | sed -n 's/^A machine from its water circuits: kxvhost MACHINE \(.*\) \[OPTIONS\]$/\1/p' | tr -d '|')
[ "$(echo $kinds)" = "--size --rate --capacity" ] || { echo "kxvhost --help names the kinds: $kinds"; fail=1; }
rated=0
for m in $machines; do
  out=$("$host" "$m" --size 2>&1)
  rc=$?
  if [ $rc = 2 ]; then
    expect 2 "kxvhost: $m is not computed from water circuits (--size)" "$m" --size
    expect 2 "kxvhost: $m is not computed from water circuits (--rate)" "$m" --rate
    continue
  fi
  rated=$((rated + 1))
  if [ $rc != 0 ] || ! grep -q '^Sizing from its water circuits' <<<"$out"; then
    echo "kxvhost $m --size: exit $rc"; echo "$out"; fail=1; continue
  fi
  # The kinds the machine's help lists have their own help; any other kind
  # is refused as one the machine is not computed in.
  offered=$("$host" "$m" --help | sed -n '/^From its water circuits/,$p' | awk '/^  --/ { print $1 }')
  grep -qx -- --size <<<"$offered" && grep -qx -- --rate <<<"$offered" ||
    { echo "kxvhost $m --help: no --size and --rate"; fail=1; }
  for kind in $kinds; do
    if grep -qx -- "$kind" <<<"$offered"; then
      expect 0 "usage: kxvhost $m $kind [OPTIONS]" "$m" "$kind" --help
    else
      expect 2 "kxvhost: $m is not computed from water circuits ($kind)" "$m" "$kind"
    fi
  done
  # The conductances the sizing printed, as the rating's first options.
  options=$("$host" "$m" --rate --help | awk '/^  --/ { print $1 }')
  mapfile -t ua < <(uas <<<"$out")
  args=()
  i=0
  for o in $options; do
    [ $i -lt ${#ua[@]} ] || break
    args+=("$o" "${ua[$i]}")
    i=$((i + 1))
  done
  if [ ${#ua[@]} -lt 2 ] || [ $i != ${#ua[@]} ]; then
    echo "kxvhost $m --size: ${#ua[@]} conductances, options for $i"; fail=1; continue
  fi
  back=$("$host" "$m" --rate "${args[@]}" 2>&1)
  if [ $? != 0 ] || ! grep -q '^Newton passes: [1-9]' <<<"$back"; then
    echo "kxvhost $m --rate ${args[*]}: no rating"; echo "$back"; fail=1; continue
  fi
  # The rating holds the conductances given, and gives the design back.
  if [ "$(uas <<<"$back")" != "$(printf '%s\n' "${ua[@]}")" ]; then
    echo "kxvhost $m --rate: the conductances given are not the ones it reports"; fail=1
  fi
  if ! diff <(machine_part <<<"$out") <(machine_part <<<"$back"); then
    echo "kxvhost $m: the rating at the sizing's conductances does not give its design back"; fail=1
  fi
done
[ "$rated" -ge 1 ] || { echo "no machine is sized and rated"; fail=1; }

# The single effect off its design: hot water at 80 °C, cooling water at
# 32 °C. Each circuit's outlet is its inlet less its duty over its capacity
# rate (kW over kg/s times J/(g K)), to the printed digits; it cools less
# than with cooler cooling water, which cools less than at the design's
# hot water.
off=$("$host" single-effect --rate --hot-water 80 --cooling-water 32)
expect 0 '  hot-water inlet temperature            80 °C' single-effect --rate --hot-water 80 --cooling-water 32
expect 0 '  cooling-water inlet temperature        32 °C' single-effect --rate --hot-water 80 --cooling-water 32
expect 0 'pump flow  0.05 kg/s' single-effect --rate --hot-water 80 --cooling-water 32
Q_gen=$(duty Q_gen <<<"$off")
Q_evap=$(duty Q_evap <<<"$off")
Q_abs=$(duty Q_abs <<<"$off")
Q_cond=$(duty Q_cond <<<"$off")
hot_out=$(outlet "the hot water leaving the generator" <<<"$off")
chilled_out=$(outlet "the chilled water leaving the evaporator" <<<"$off")
cooling_out=$(outlet "the cooling water leaving the condenser" <<<"$off")
if ! holds q="$Q_gen" t="$hot_out" '(d = 80 - q / (0.6 * 4.19) - t) < 6e-4 && d > -6e-4' ||
   ! holds q="$Q_evap" t="$chilled_out" '(d = 12 - q / (0.7 * 4.19) - t) < 6e-4 && d > -6e-4' ||
   ! holds a="$Q_abs" c="$Q_cond" t="$cooling_out" '(d = 32 + (a + c) / (0.8 * 4.19) - t) < 6e-4 && d > -6e-4'; then
  echo "the circuits' outlets do not balance the duties: $Q_gen $Q_evap $Q_abs $Q_cond kW, $hot_out $chilled_out $cooling_out °C"
  fail=1
fi
Q_27=$("$host" single-effect --rate --hot-water 80 | duty Q_evap)
Q_95=$("$host" single-effect --rate --cooling-water 32 | duty Q_evap)
if ! holds a="$Q_evap" b="$Q_27" c="$Q_95" 'a > 0 && a < b && a < c'; then
  echo "capacity at 80/32 °C $Q_evap kW, at 80/27 °C $Q_27 kW, at 95/32 °C $Q_95 kW"; fail=1
fi
expect 0 'COP = Q_evap / Q_gen = 0.74617' single-effect --rate --hot-water 80
# The worked design's sizing, as the documentation shows it.
expect 0 '  the chilled water leaving the evaporator                            8.872 °C' single-effect --size
expect 0 'Sizing from its water circuits: the conductance UA of every exchanger a design needs' single-effect --size
# A capacity target: the capacity asked for, the pump flow it found, the
# machine at that flow; rated at the flow's printed digits, the same capacity.
target=$("$host" single-effect --capacity 9)
expect 0 'cooling capacity  9 kW' single-effect --capacity 9
expect 0 'evaporator  Q_evap =    9.0000 kW' single-effect --capacity 9
expect 0 'evaporator  Q_evap =    9.0000 kW' single-effect --capacity --capacity 9
flow=$(awk '/^pump flow found/ { print $4 }' <<<"$target")
expect 0 'evaporator  Q_evap =    9.0000 kW' single-effect --rate --pump "$flow"
expect 0 "COP = Q_evap / Q_gen = 0.79970" single-effect --rate --pump "$flow"

# Each refusal: its words and exit status 1, on standard error.
expect 1 "kxvhost single-effect --rate: the absorber's conductance UA is 0 kW/K: it must lie above 0" single-effect --rate --absorber-ua 0
expect 1 "kxvhost single-effect --rate: the solution heat exchanger's conductance UA is -1 kW/K: it must lie above 0" single-effect --rate --solution-hx-ua -1
expect 1 "kxvhost single-effect --rate: the generator's conductance UA is nan: it must be a finite number" single-effect --rate --generator-ua nan
expect 1 'kxvhost single-effect --rate: the chilled-water flow is 0 kg/s: it must lie above 0' single-effect --rate --chilled-water-flow 0
expect 1 'kxvhost single-effect --size: the hot-water flow is 0 kg/s: it must lie above 0' single-effect --size --hot-water-flow 0
expect 1 'kxvhost single-effect --rate: the chilled water at 0 °C would freeze in the evaporator' single-effect --rate --chilled-water 0
expect 1 "kxvhost single-effect --rate: the chilled water at 0.5 °C is colder than the cooling water at 55 °C lets the evaporator reach" single-effect --rate --chilled-water 0.5 --cooling-water 55
expect 1 'kxvhost single-effect --rate: the hot water at 40 °C does not boil the weak solution: even through exchangers without limit it boils at 43.3261 °C' single-effect --rate --hot-water 40
expect 1 "kxvhost single-effect --size: the generator's streams' temperatures meet or cross" single-effect --size --hot-water 80
expect 1 'kxvhost single-effect --capacity: the cooling capacity asked for, 9.3 kW, is out of reach: the most this machine gives on these circuits is 9.21606 kW' single-effect --capacity 9.3
expect 1 'kxvhost single-effect --capacity: the cooling capacity asked for is 0 kW: it must lie above 0' single-effect --capacity 0
if "$host" single-effect --rate --absorber-ua 0 2>/dev/null | grep -q .; then
  echo "a refused rating prints on standard output"; fail=1
fi

# Bad command lines: exit status 2.
expect 2 "kxvhost: unknown single-effect --rate option: '--evaporator'" single-effect --rate --evaporator 5
expect 2 "kxvhost: unknown single-effect --size option: '--generator-ua'" single-effect --size --generator-ua 1
expect 2 "kxvhost: unknown single-effect --capacity option: '--pump'" single-effect --capacity --pump 0.05
expect 2 "kxvhost: not a number: 'warm'" single-effect --rate --hot-water warm
expect 2 "kxvhost: not a number: 'x'" single-effect --capacity x
expect 2 'kxvhost: --pump needs a value' single-effect --rate --pump
expect 2 'kxvhost: --rate and --size: one kind at a time' single-effect --rate --size
expect 2 'kxvhost: --size and --capacity: one kind at a time' chiller --size --capacity 9
# The design stays the machine's own command.
expect 0 'COP = Q_evap / Q_gen = 0.74168' single-effect
expect 0 '  --size                 Sizing: ' chiller --help
expect 0 '  --absorber-share       absorber'"'"'s share of the cooling water, 0.5; above 0, below 1' single-effect --rate --help
expect 0 '  --capacity             cooling capacity, 9 kW; above 0 kW' single-effect --capacity --help
expect 0 '  --evaporator           evaporator temperature, 5 °C' single-effect --size --help
[ $fail = 0 ] && echo "kxvhost sizes and rates ($rated machine(s))"
exit $fail
