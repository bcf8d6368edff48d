#!/bin/bash
# Checks the UI-test runner on the window probe: registry import, screenshot,
# exit codes, time limit, and that no process (Wine or X) of a run survives.
#   check-ui-runner.sh SCRIPTS_DIR TEMPLATE_DIR PROBE.exe PROBE.reg WORK_DIR
set -uo pipefail
scripts=$1 template=$2 probe=$3 reg=$4 work=$5
source "$scripts/wine-lib.sh"
runner=("$scripts/wine-ui-test.sh" -T "$template")
notes=$(mktemp)
trap 'rm -f "$notes"' EXIT
export TAVOLIN_WINE_RUN_NOTE=$notes
failed=0
expect() {  # expect WHAT WANTED GOT
  if [[ $2 == "$3" ]]; then echo "ok   $1"; else echo "FAIL $1: wanted $2, got $3"; failed=1; fi
}

shot=$work/probe-shot.png
rm -f "$shot"
"${runner[@]}" -t 60 -r "$reg" -s "$shot" -d 0.5 -- "$probe" check
expect "probe checks pass with the registry file" 0 $?
expect "screenshot is a 1024x768 PNG" "PNG 1024x768" "$(identify -format '%m %wx%h' "$shot" 2>&1)"

"${runner[@]}" -t 60 -- "$probe" check >/dev/null
expect "probe fails without the registry file" 1 $(( $? != 0 ))

start=$SECONDS
"${runner[@]}" -t 3 -- "$probe" hang >/dev/null
expect "a hanging window is stopped with 124" 124 $?
expect "a hang ends soon after the limit" 1 $(( SECONDS - start < 30 ))

"${runner[@]}" -t 60 -- "$probe" crash >/dev/null 2>&1
code=$?
# As in the unit-runner check: on a heavily loaded machine Wine's crash
# handler has let a crashed probe end with 0; one more try tells a flaky
# start from a runner fault.
retries=0
if [[ $code == 0 ]]; then
  retries=1
  "${runner[@]}" -t 60 -- "$probe" crash >/dev/null 2>&1
  code=$?
fi
expect "a crash fails the run" 1 $(( code != 0 && code != 124 ))

expect "every run noted" $(( 4 + retries )) "$(grep -c . "$notes")"
while IFS= read -r line; do
  prefix=${line% *} xpid=${line##* }
  expect "run folder removed: $prefix" no "$( [[ -e $prefix ]] && echo yes || echo no)"
  expect "no Wine process left of $prefix" "" "$(wine_pids_of_prefix "$prefix")"
  expect "X server $xpid ended" no "$(kill -0 "$xpid" 2>/dev/null && echo yes || echo no)"
done <"$notes"
exit $failed
