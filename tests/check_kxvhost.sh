#!/usr/bin/env bash
# The command-line host: what it prints and the exit status it gives, for
# this build's module and for another module, which it must describe by that
# module's own name lists and query answers.
#   check_kxvhost.sh KXVHOST OTHER_MODULE
set -uo pipefail
host=$1
other=$2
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
expect 0 'DLPNames: "LibrKXVpart_g,LibrKXVpart_h,LibrKXVpart_s,LibrKXVpart_v,LiBrKXVflash"'
expect 0 'mu_w       = -207.6428305 J/g' LiBrKXVuw 50 0.5 10
expect 0 'h_sat      = 107.2994606 J/g' LiBrKXVh 50 0.5
expect 0 'q          = 0.02834995031' LiBrKXVflash 200 5 0.5
expect 1 'text       = "Warning: LiBrKXVuw: Input out of bounds: 0 < Tc < 300°C"' LiBrKXVuw 301 0.5 10
expect 1 'mode word  = 1' LibrKXVpart_g 1 2
expect 1 'mode word  = 2' --outputs 3 LibrKXVpart_g 50 0.5 10
expect 0 'text       = "mu_w = LiBrKXVuw(Tc,X, P)"' --mode -1 LiBrKXVuw
expect 0 '-3: "J/g-K,J/g-K,J/g-K,J/g-K"' --query LibrKXVpart_s
expect 0 'DLFNames: "LiBrKXVCond,' --names
expect 0 'N          = nan' LiBrKXVActCoef nan 0.5 inf
expect 2 "unknown export: 'LiBrKXVnone'" LiBrKXVnone 1 2
expect 2 "not a number: 'abc'" LiBrKXVuw abc 0.5 10
expect 2 "unknown option: '--frobnicate'" --frobnicate
expect 0 'COP = Q_evap / Q_gen = 0.74168' chiller
expect 0 'COP = Q_evap / Q_gen = 0.74168' single-effect
expect 1 'kxvhost single-effect: the weak solution does not boil in the generator' single-effect --generator 60
expect 0 'single-effect and chiller name the same machine.' chiller --help
expect 0 '  --generator            generator temperature, 85 °C; above the absorber temperature and the condenser temperature' single-effect --help
expect 0 '  --effectiveness        heat-exchanger effectiveness, 0.7; from 0 to 1' single-effect --help
expect 0 '  --approach             approach, 5 K; at least 0 K' double-effect --help
expect 0 '  single-effect      Single-effect LiBr-water absorption chiller with a solution heat exchanger (also: chiller)' --help
expect 2 "unknown export: 'single_effect'" single_effect
expect 0 'COP = Q_evap / Q_gen = 0.75426' --module "$(dirname "$host")/KXVLiBr.so" chiller --generator 90
expect 2 "unknown chiller option: '--ambient'" chiller --ambient 30
# Inside the band where the vapour curve's rows do not meet, the pressure is
# their joint's, and an evaporator there runs at it.
expect 0 'P_sat      = 0.6108 kPa' LiBrKXVp 20.75 0.5
expect 0 'P_sat      = 0.6108 kPa' LiBrKXVp 0.23 0
expect 0 'COP = Q_evap / Q_gen = 0.61563' chiller --evaporator 0.23
if "$host" chiller --evaporator 0.23 2>&1 | grep -qi nan; then
  echo "kxvhost chiller --evaporator 0.23 prints NaN"; fail=1
fi
expect 1 'kxvhost chiller: the weak solution does not boil in the generator' chiller --generator 60
expect 0 '  --low-effectiveness    low-temperature heat-exchanger effectiveness, 0.7' double-effect --help
expect 0 '  --pump                 pump flow, 0.05 kg/s' heat-transformer --help
expect 1 'kxvhost heat-transformer: the absorber temperature (85 °C) must lie above the generator temperature (90 °C)' heat-transformer --evaporator 80 --generator 90 --absorber 85
expect 1 'kxvhost chiller: the pump flow 0 kg/s is not above 0: no solution circulates' chiller --pump 0
expect 1 'kxvhost chiller: the heat-exchanger effectiveness 1.5 lies outside 0 to 1' chiller --effectiveness 1.5
expect 0 'COP = Q_abs / (Q_gen + Q_evap) = 0.44278' heat-transformer --effectiveness 0
# A first user's designs: a freezing evaporator is refused, values in the
# digits that make the message true, high generators by their cause, flows
# that leave the states alone or overflow.
expect 1 'kxvhost chiller: the evaporator temperature -2 °C is not above 0 °C: the water there would freeze' chiller --evaporator -2
expect 1 'kxvhost double-effect: the evaporator temperature -60 °C is not above 0 °C' double-effect --evaporator -60
expect 1 'kxvhost heat-transformer: the condenser temperature 0 °C is not above 0 °C' heat-transformer --condenser 0
expect 0 '  --evaporator           evaporator temperature, 5 °C; above 0 °C' chiller --help
expect 0 '  --condenser            condenser temperature, 30 °C; above 0 °C' heat-transformer --help
expect 1 'the heat-exchanger effectiveness 1.0000001 lies outside 0 to 1' chiller --effectiveness 1.0000001
expect 1 'the absorber temperature (35.0000001 °C) must lie above the evaporator temperature (35.0000002 °C)' chiller --absorber 35.0000001 --evaporator 35.0000002
expect 1 'kxvhost chiller: state 4 (strong solution, generator outlet) is beyond the crystallisation line: X = 0.80459 lies above 0.7190951' chiller --generator 143
expect 1 'kxvhost double-effect: state 8 (strong solution, low generator outlet) is beyond the crystallisation line' double-effect --generator 231
expect 0 'COP = Q_evap / Q_gen = 0.74168' chiller --pump 5e-324
expect 0 'COP = Q_evap / Q_gen = 0.74168' chiller --pump 1e-310
expect 0 'COP = Q_evap / Q_gen = 0.74168' chiller --pump 1e300
expect 1 'the pump flow 1e+306 kg/s is too large' chiller --pump 1e306
# Columns as wide as their numbers, and the range warnings of the states,
# with a warned function's exit status.
expect 1 ' 1  weak solution, absorber outlet      200.000 1003.7624  0.37840   504.453  0.000000  0.091630' heat-transformer --evaporator 180 --generator 180 --condenser 100 --absorber 200
expect 1 'Warning: states 1, 2, 5, 6, 9, 10 lie outside the properties'"'"' ranges: 0 < P < 500 kPa' heat-transformer --evaporator 180 --generator 180 --condenser 100 --absorber 200
expect 1 'Warning: states 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 lie outside the properties'"'"' ranges: 0 < Tc < 300°C; 0 < P < 500 kPa' heat-transformer --absorber 330 --evaporator 280 --generator 280 --condenser 200
if "$host" chiller --pump 1e300 | grep -q 'kg/s.*COP\|kW.*COP'; then
  echo "kxvhost chiller --pump 1e300 fuses its COP into another line"; fail=1
fi
for args in "chiller --evaporator -60" "double-effect --generator 231" "double-effect --generator 300" "chiller --generator 300"; do
  # shellcheck disable=SC2086
  if "$host" $args 2>&1 | grep -qi nan; then
    echo "kxvhost $args prints NaN"; fail=1
  fi
done
expect 0 'DLFNames: "OtherSum"' --module "$other" --names
expect 0 '-3: "lb,lb"' --module "$other" --query OtherSplit
expect 0 'sum        = 3 furlong' --module "$other" OtherSum 1 2
expect 0 'total      = 6 furlong' --module "$other" OtherSum 1 2 3
expect 1 'text       = "OtherSum expects two or three inputs"' --module "$other" OtherSum 1
expect 0 'hi         = 7 lb' --module "$other" OtherSplit 5 2
expect 1 'mode word  = 2' --module "$other" --outputs 3 OtherSplit 5 2
expect 2 "unknown export: 'LiBrKXVuw'" --module "$other" LiBrKXVuw 50 0.5 10
expect 2 "unknown export: 'LiBrKXVActCoef'" --module "$other" LiBrKXVActCoef 25 0.5 10
# The derivatives, from the C API beside the export's results, and the C
# API's own functions by their names.
expect 0 'dP_sat/dTc = 0.1145517333 kPa per K' --derivatives LiBrKXVp 40 0.5
expect 0 'dP_sat/dX  = -0.1690813003 kPa per mass %' --derivatives LiBrKXVp 40 0.5
expect 0 'dh_sat/dX  = 1.209349287 J/g per mass %' --derivatives LiBrKXVh 50 0.5
expect 0 'dh/dP      = ' --derivatives LiBrKXVh 50 0.5 10
expect 0 'dhv/dx_in  = 2.926629848 J/g per mass %' --derivatives LiBrKXVflash 200 5 0.5
expect 1 'dP_sat/dTc = nan kPa per K' --derivatives LiBrKXVp 40 0.9
expect 0 'dX_sat/dP  = nan per kPa' --derivatives LiBrKXVX 20 50
expect 2 'no derivatives of LibrKXVpart_h with 3 inputs' --derivatives LibrKXVpart_h 40 0.5 10
expect 2 '--derivatives takes neither --mode nor --outputs' --derivatives --mode -1 LiBrKXVp 40 0.5
expect 2 'no derivatives of OtherSum with 2 inputs' --module "$other" --derivatives OtherSum 1 2
expect 0 'dh_abs     = 2546.940421 J/g' heat_of_absorption 50 0.5
expect 0 'dh_clapeyron = ' heat_of_absorption_clapeyron 50 0.5
expect 1 'text       = "Warning: heat_of_absorption: Input out of bounds: X <= 80 % LiBr"' heat_of_absorption 350 0.9
expect 2 'heat_of_absorption has no derivatives' --derivatives heat_of_absorption 50 0.5
expect 0 '-1: "dh_abs = heat_of_absorption(Tc,X)"' --query heat_of_absorption
# The equilibrium temperature's slope in P is the reciprocal of the
# pressure's in T, at the state the pressure solve returned.
number() { awk -v name="$1" '$1 == name { print $3 }'; }
psat=$("$host" --derivatives LiBrKXVp 40 0.5)
P=$(number P_sat <<<"$psat")
dP_dT=$(number dP_sat/dTc <<<"$psat")
dT_dP=$("$host" --derivatives LiBrKXVT "$P" 0.5 | number dT_sat/dP)
if ! awk -v a="$dP_dT" -v b="$dT_dP" 'BEGIN { d = a * b - 1; exit !(d < 1e-8 && d > -1e-8) }'; then
  echo "dP/dT = $dP_dT and dT/dP = $dT_dP are not reciprocal"; fail=1
fi
[ $fail = 0 ] && echo "kxvhost behaves"
exit $fail
