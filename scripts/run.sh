#!/bin/bash
# The run command: opens the viewer under Wine on the bundled sample book.
#   scripts/run.sh [--reset] [--shot FILE.png] [--word WORD]
# Installs what is missing (scripts/setup.sh), builds the sample book
# (native build, build/native) and tavolin.exe with its DLLs (Windows
# build, build/win32), makes the user's Wine prefix on first use
# ($TAVOLIN_WINEPREFIX, default ~/.local/share/tavolin/wine-prefix; 32-bit),
# points the viewer's settings at the sample book and starts it on $DISPLAY.
# Without a display it starts a private Xvfb, looks WORD up (default
# "apple"), saves a screenshot (default build/run-sample.png), prints its
# path and ends the viewer.
#   --reset  write the book settings again (test_drives = the sample book only)
# Environment: TAVOLIN_WINEPREFIX, TAVOLIN_BUILD_ROOT (default build/),
# TAVOLIN_SHARED_DIR, JOBS.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=wine-lib.sh
source "$root/scripts/wine-lib.sh"

reset=0
shot=${TAVOLIN_BUILD_ROOT:-$root/build}/run-sample.png
word=apple
while [[ $# -gt 0 ]]; do
  case $1 in
    --reset) reset=1; shift ;;
    --shot) shot=$(realpath -m "${2:?}"); shift 2 ;;
    --word) word=${2:?}; shift 2 ;;
    -h|--help) sed -n '2,15p' "$0"; exit 0 ;;
    *) echo "run: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
done

log() { echo "run: $*" >&2; }

# ---- Install and build --------------------------------------------------------

"$root/scripts/setup.sh"

jobs=${JOBS:-$(nproc)}
shared=${TAVOLIN_SHARED_DIR:-$root/../shared}
[[ -d $shared ]] && shared=$(cd "$shared" && pwd)
build=${TAVOLIN_BUILD_ROOT:-$root/build}
native=$build/native
win=$build/win32
mkdir -p "$build"

configure() {  # configure DIR [cmake options]: once, then cmake re-runs itself
  local dir=$1
  shift
  [[ -f $dir/CMakeCache.txt ]] && return 0
  log "configuring $dir"
  cmake -S "$root" -B "$dir" -DTAVOLIN_SHARED_DIR="$shared" "$@" >"$dir.configure.log" 2>&1 ||
    { cat "$dir.configure.log" >&2; return 1; }
}
compile() {  # compile DIR TARGET...
  local dir=$1
  shift
  log "building $* in $dir"
  cmake --build "$dir" -j "$jobs" --target "$@" >"$dir.run-build.log" 2>&1 ||
    { tail -40 "$dir.run-build.log" >&2; log "build failed; full log: $dir.run-build.log"; return 1; }
}

configure "$native"
compile "$native" sample_book
configure "$win" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-w64-mingw32.cmake"
compile "$win" tavolin wordflex pointerwatch

book=$native/sample-book
exe=$win/bin/tavolin.exe
[[ -f $book/CATALOGS ]] || { log "no sample book at $book"; exit 1; }
[[ -f $exe ]] || { log "no viewer at $exe"; exit 1; }

# ---- The user's Wine prefix ------------------------------------------------------

prefix=${TAVOLIN_WINEPREFIX:-${XDG_DATA_HOME:-$HOME/.local/share}/tavolin/wine-prefix}
mkdir -p "$prefix"
prefix=$(cd "$prefix" && pwd)
user_home=$HOME
wine_env_for "$prefix" "$user_home"
export WINEDEBUG=${TAVOLIN_WINEDEBUG:--all}

new_prefix=0
if [[ ! -f $prefix/system.reg ]]; then
  log "creating the Wine prefix $prefix (once, about 20 s)"
  (unset DISPLAY; wine_run wineboot -i >/dev/null 2>&1) || { log "wineboot failed"; exit 1; }
  wine_run wineserver -w
  # Japanese fonts for the MS font names the viewer asks for, Wine's own
  # fonts where Debian's Wine finds them.
  reg=$(mktemp --suffix=.reg)
  {
    cat <<'REG'
Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000

REG
    wine_font_replacements_reg
  } >"$reg.utf8"
  wine_utf8_reg_to_utf16 "$reg.utf8" "$reg"
  (unset DISPLAY; wine_run regedit /S "$(wine_path "$reg")")
  rm -f "$reg" "$reg.utf8"
  if [[ -d /usr/share/wine/fonts ]]; then cp -f /usr/share/wine/fonts/* "$prefix/drive_c/windows/Fonts/"; fi
  wine_run wineserver -w
  new_prefix=1
fi

# ---- The viewer's settings --------------------------------------------------------

key='HKCU\Software\Orvo\Zubri'
reg_dword() { (unset DISPLAY; wine_run wine reg add "$key" /v "$1" /t REG_DWORD /d "$2" /f >/dev/null 2>&1); }
reg_string() { (unset DISPLAY; wine_run wine reg add "$key" /v "$1" /t REG_SZ /d "$2" /f >/dev/null 2>&1); }
sample_dir="$(wine_path "$book")\\"
current=$( (unset DISPLAY; wine_run wine reg query "$key" /v test_drives 2>/dev/null) | iconv -f CP932 -t UTF-8 -c |
  sed -n 's/.*test_drives[[:space:]]*REG_SZ[[:space:]]*//p' | tr -d '\r' || true)
if [[ $reset == 1 || $new_prefix == 1 || -z $current ]]; then
  drives=$sample_dir
  reg_dword no_drive_srch 1
elif [[ ",$current," == *",$sample_dir,"* ]]; then
  drives=$current
else
  drives="$sample_dir,$current"  # keep the user's own books after the sample
fi
reg_string test_drives "$drives"
reg_dword test_mode 1
reg_dword hd_ok 1
wine_run wineserver -w

# ---- Start ---------------------------------------------------------------------------

if [[ -n ${DISPLAY:-} ]]; then
  log "starting the viewer on $DISPLAY (type a word in the search box and press Enter)"
  exec wine "$exe"
fi

# No display: a private X server, one lookup, a screenshot.
command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v import >/dev/null ||
  { log "no display, and Xvfb, xdotool or ImageMagick is missing"; exit 1; }
run=$(mktemp -d)
xvfb=
viewer=
finish() {
  if [[ -n $viewer ]]; then
    wineserver -k 2>/dev/null || true  # the viewer and the services of this prefix
    wait "$viewer" 2>/dev/null || true
  fi
  if [[ -n $xvfb ]]; then
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
  fi
  rm -rf "$run"
}
trap finish EXIT
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$run/display" </dev/null >"$run/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 1 200); do
  [[ -s $run/display ]] && break
  sleep 0.05
done
display=$(tr -dc '0-9' <"$run/display")
[[ -n $display ]] || { log "Xvfb did not start"; cat "$run/xvfb.log" >&2; exit 1; }
export DISPLAY=:$display
log "no display: running the viewer on a private X server ($DISPLAY)"

# A virtual desktop window, so that typed keys reach the viewer.
wine explorer /desktop=tavolin,1024x768 "$exe" </dev/null >"$run/wine.log" 2>&1 &
viewer=$!
# The viewer is ready when its frame has the focus inside the desktop window.
desktop=
for _ in $(seq 1 300); do
  desktop=$(xdotool search --name 'tavolin' 2>/dev/null | head -1 || true)
  [[ -n $desktop ]] && break
  sleep 0.1
done
[[ -n $desktop ]] || { log "the viewer did not open"; cat "$run/wine.log" >&2; exit 1; }
sleep 4
# A click into the search box (the first frame opens at the top left unless
# another place was remembered) activates the frame and focuses the box.
xdotool mousemove --sync 100 56 click 1 2>/dev/null || true
sleep 0.5
xdotool type --delay 60 "$word"
xdotool key Return
sleep 3
mkdir -p "$(dirname "$shot")"
import -display "$DISPLAY" -window root "$shot"
echo "$shot"
