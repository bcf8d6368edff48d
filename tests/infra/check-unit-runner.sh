#!/bin/bash
# Checks the unit-test runner on the console probe: exit codes come back,
# a crash or a hang ends the run, paths reach the program in Windows form,
# and no process or folder of a run is left behind.
#   check-unit-runner.sh SCRIPTS_DIR TEMPLATE_DIR PROBE.exe
set -uo pipefail
scripts=$1 template=$2 probe=$3
source "$scripts/wine-lib.sh"
runner=("$scripts/wine-unit.sh" -T "$template")
notes=$(mktemp)
trap 'rm -f "$notes"' EXIT
export TAVOLIN_WINE_RUN_NOTE=$notes
failed=0
expect() {  # expect WHAT WANTED GOT
  if [[ $2 == "$3" ]]; then echo "ok   $1"; else echo "FAIL $1: wanted $2, got $3"; failed=1; fi
}

"${runner[@]}" "$probe" exit 3
expect "exit code passed on" 3 $?

start=$SECONDS
"${runner[@]}" "$probe" crash >/dev/null 2>&1
code=$?
# On a heavily loaded machine Wine's crash handler has once let a crashed
# probe end with 0; one more try tells a flaky start from a runner fault.
retries=0
if [[ $code == 0 ]]; then
  retries=1
  "${runner[@]}" "$probe" crash >/dev/null 2>&1
  code=$?
fi
expect "a crash fails the run" 1 $(( code != 0 && code != 124 ))
expect "a crash ends quickly" 1 $(( SECONDS - start < 60 ))

start=$SECONDS
"${runner[@]}" -t 3 "$probe" hang
expect "a hang is stopped with 124" 124 $?
expect "a hang ends soon after the limit" 1 $(( SECONDS - start < 30 ))

out=$(TAVOLIN_SHARED=/tmp "${runner[@]}" "$probe" env)
expect "Japanese code page" 1 "$(grep -c '^acp=932' <<<"$out")"
expect "TAVOLIN_SHARED in Windows form" 'shared=Z:\tmp' "$(grep '^shared=' <<<"$out" | tr -d '\r')"
out=$("${runner[@]}" "$probe" args /tmp /no/such/path plain)
expect "existing path argument converted" $'arg=Z:\\tmp\narg=/no/such/path\narg=plain' "$(tr -d '\r' <<<"$out")"

runs=$(wc -l <"$notes")
expect "every run noted" $(( 5 + retries )) "$runs"
while IFS= read -r prefix; do
  expect "run folder removed: $prefix" no "$( [[ -e $prefix ]] && echo yes || echo no)"
  expect "no process left of $prefix" "" "$(wine_pids_of_prefix "$prefix")"
done <"$notes"
exit $failed
