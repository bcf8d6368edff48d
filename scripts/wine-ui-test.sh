#!/bin/bash
# Runs one Windows program in a private world and exits with its exit code:
#   wine-ui-test.sh [-T TEMPLATE_DIR] [-t SECONDS] [-r FILE.reg]...
#                   [-s SHOT.png [-d SECONDS]] [--] PROGRAM.exe ARGS...
# The world: a private copy of the template prefix (registry, wineserver,
# clipboard and window list of its own), its own Xvfb showing the 1024x768
# virtual desktop, a private HOME with a silent ALSA device. Every process of
# the copy, and the X server, are ended before the script returns.
#   -T DIR    template made by wine-prefix.sh (default $TAVOLIN_WINE_TEMPLATE);
#             made here when missing
#   -t SECS   time limit for the program (default 120); exit code 124 when hit
#   -r FILE   registry file to import first (UTF-8 or UTF-16, the
#             "Windows Registry Editor Version 5.00" form); repeatable
#   -s FILE   screenshot of the X screen (PNG) DELAY seconds after the start,
#             or when the program ends, whichever comes first
#   -d SECS   screenshot delay (default 2)
# SOUND_CAPTURE=/path/out.raw records what the program plays (raw PCM)
# instead of discarding it. TAVOLIN_KEEP_RUN=1 keeps the run folder.
# TAVOLIN_WINE_RUN_NOTE=FILE appends "PREFIX XVFB_PID" of the run to FILE.
# Like wine-unit.sh, the TAVOLIN_* test paths and arguments that are absolute
# paths of existing files reach the program in their Windows form.
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=wine-lib.sh
source "$here/wine-lib.sh"

usage() {
  echo "usage: wine-ui-test.sh [-T TEMPLATE] [-t SECONDS] [-r FILE.reg]... [-s SHOT.png [-d SECONDS]] [--] PROGRAM.exe [ARGS...]" >&2
  exit 2
}

template=${TAVOLIN_WINE_TEMPLATE:-}
limit=120
regs=()
shot=
delay=2
while [[ $# -gt 0 ]]; do
  case $1 in
    -T) template=${2:?}; shift 2 ;;
    -t) limit=${2:?}; shift 2 ;;
    -r) regs+=("$(realpath "${2:?}")"); shift 2 ;;
    -s) shot=$(realpath -m "${2:?}"); shift 2 ;;
    -d) delay=${2:?}; shift 2 ;;
    --) shift; break ;;
    -*) usage ;;
    *) break ;;
  esac
done
[[ $# -ge 1 && -n $template ]] || usage
for r in "${regs[@]}"; do
  [[ -f $r ]] || { echo "wine-ui-test: no registry file $r" >&2; exit 2; }
done
"$here/wine-prefix.sh" "$template" || exit 1
template=$(cd "$template" && pwd)

run=$(mktemp -d "$template/runs/ui.XXXXXX") || exit 1
prefix=$run/prefix
server=
xvfb=
shooter=
finish() {
  if [[ -n $shooter ]]; then
    touch "$run/ended"
    wait "$shooter" 2>/dev/null || true
  fi
  wine_cleanup_prefix "$prefix" "$server"
  if [[ -n $xvfb ]]; then
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
  fi
  if [[ ${TAVOLIN_KEEP_RUN:-0} == 1 ]]; then
    echo "wine-ui-test: run folder kept: $run" >&2
  else
    rm -rf "$run"
  fi
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

wine_private_copy "$template" "$run"
mkdir -p "$run/home"
if [[ -n ${SOUND_CAPTURE:-} ]]; then
  printf 'pcm.!default { type file slave.pcm "null" file "%s" format "raw" }\n' \
    "$SOUND_CAPTURE" >"$run/home/.asoundrc"
else
  printf 'pcm.!default { type null }\n' >"$run/home/.asoundrc"
fi

# Xvfb picks a free display itself and writes its number once it accepts
# clients: no race between parallel tests.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp \
  3>"$run/display" </dev/null >"$run/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 1 200); do
  [[ -s $run/display ]] && grep -q $'\n' "$run/display" && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.05
done
display=$(tr -dc '0-9' <"$run/display" 2>/dev/null)
if [[ -z $display ]]; then
  echo "wine-ui-test: Xvfb did not start:" >&2
  cat "$run/xvfb.log" >&2
  exit 1
fi

if [[ -n ${TAVOLIN_WINE_RUN_NOTE:-} ]]; then echo "$prefix $xvfb" >>"$TAVOLIN_WINE_RUN_NOTE"; fi

wine_export_test_paths
wine_env_for "$prefix" "$run/home"
export DISPLAY=:$display
unset WAYLAND_DISPLAY

wineserver -f -p </dev/null >/dev/null 2>&1 &
server=$!

n=0
for r in "${regs[@]}"; do
  n=$((n + 1))
  wine_utf8_reg_to_utf16 "$r" "$run/import$n.reg"
  if ! timeout 60 wine regedit /S "$(wine_path "$run/import$n.reg")" </dev/null; then
    echo "wine-ui-test: importing $r failed" >&2
    exit 1
  fi
done

take_shot() {
  import -display "$DISPLAY" -window root "$shot" 2>"$run/import.log" ||
    { echo "wine-ui-test: screenshot failed:" >&2; cat "$run/import.log" >&2; }
}
if [[ -n $shot ]]; then
  mkdir -p "$(dirname "$shot")"
  rm -f "$shot"
  ticks=$(awk -v d="$delay" 'BEGIN { printf "%d", d * 10 }')
  ( for ((i = 0; i < ticks; i++)); do
      [[ -e $run/ended ]] && break
      sleep 0.1
    done
    take_shot ) &
  shooter=$!
fi

program=$1
shift
args=()
while IFS= read -r -d '' a; do args+=("$a"); done < <(wine_program_args "$@")
timeout -k 5 "$limit" wine "$program" "${args[@]}" </dev/null
code=$?
if [[ $code == 124 ]]; then
  echo "wine-ui-test: $(basename "$program") did not finish within $limit s" >&2
fi
if [[ -n $shooter ]]; then
  touch "$run/ended"
  wait "$shooter" 2>/dev/null
  shooter=
fi
exit "$code"
