#!/bin/bash
# Runs one Windows console program (a unit test) under Wine and exits with its
# exit code: the build's crosscompiling emulator, so ctest runs
#   wine-unit.sh -T TEMPLATE_DIR PROGRAM.exe ARGS...
# Each run gets a private copy of the template prefix (so its own registry and
# its own wineserver) and ends every process of that copy before returning.
# No X display: console tests need none.
#   -T DIR   template made by wine-prefix.sh (default $TAVOLIN_WINE_TEMPLATE);
#            made here when missing
#   -t SECS  time limit (default $TAVOLIN_WINE_TIMEOUT or 600); 124 on timeout
# TAVOLIN_SHARED, TAVOLIN_BUILD, TAVOLIN_FULL_BOOKS and TAVOLIN_BOOK_COPIES given as Unix paths,
# and arguments that are absolute paths of existing files, reach the program
# in their Windows form (Z:\...). TAVOLIN_WINE_RUN_NOTE=FILE appends the run's
# prefix path to FILE (for checking the clean-up).
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=wine-lib.sh
source "$here/wine-lib.sh"

template=${TAVOLIN_WINE_TEMPLATE:-}
limit=${TAVOLIN_WINE_TIMEOUT:-600}
while [[ $# -gt 0 ]]; do
  case $1 in
    -T) template=$2; shift 2 ;;
    -t) limit=$2; shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done
[[ $# -ge 1 && -n $template ]] || {
  echo "usage: wine-unit.sh -T TEMPLATE_DIR [-t SECONDS] PROGRAM.exe [ARGS...]" >&2
  exit 2
}
"$here/wine-prefix.sh" "$template" || exit 1
template=$(cd "$template" && pwd)

run=$(mktemp -d "$template/runs/unit.XXXXXX") || exit 1
prefix=$run/prefix
mkdir -p "$run/home"
server=
finish() {
  wine_cleanup_prefix "$prefix" "$server"
  rm -rf "$run"
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

wine_private_copy "$template" "$run"
if [[ -n ${TAVOLIN_WINE_RUN_NOTE:-} ]]; then echo "$prefix" >>"$TAVOLIN_WINE_RUN_NOTE"; fi
wine_export_test_paths
wine_env_for "$prefix" "$run/home"
unset DISPLAY WAYLAND_DISPLAY

wineserver -f -p </dev/null >/dev/null 2>&1 &
server=$!

program=$1
shift
args=()
while IFS= read -r -d '' a; do args+=("$a"); done < <(wine_program_args "$@")
timeout -k 5 "$limit" wine "$program" "${args[@]}" </dev/null
code=$?
if [[ $code == 124 ]]; then
  echo "wine-unit: $(basename "$program") did not finish within $limit s" >&2
fi
exit "$code"
