#!/bin/bash
# Installs what building and testing Tavolin needs on Debian 12 (bookworm).
# Idempotent: when everything is there it only checks (well under a second).
# Runs apt-get as root, or through sudo.
set -euo pipefail

# One list for everything; add packages here.
PACKAGES=(
  # native and Windows builds
  cmake make g++ g++-mingw-w64-i686-posix
  # zlib, for books compressed with ebzip (native; linked into the Windows programs)
  zlib1g-dev libz-mingw-w64-dev
  # running and driving the Windows programs headless
  wine wine32:i386 xvfb xdotool imagemagick
  fonts-ipafont-gothic fonts-ipafont-mincho fonts-wine locales
  # the help file: its compiler (chmcmd) and a reader to check it with
  fp-utils libchm-bin
  # unit tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # fuzzing: clang with libFuzzer, ASan and UBSan
  clang libclang-rt-14-dev
  # the full test books and the tools that check them
  freepwing edict dict-gcide eblook eb-utils python3 unifont
  # speed comparisons
  hyperfine time
  # the English word lists the inflection tables are made from
  wordnet-base
)
LOCALE=ja_JP.UTF-8

as_root() {
  if [[ $(id -u) == 0 ]]; then
    "$@"
  elif command -v sudo >/dev/null 2>&1; then
    sudo "$@"
  else
    echo "setup: need root (or sudo) for: $*" >&2
    exit 1
  fi
}

if [[ ! -r /etc/debian_version ]] || ! command -v dpkg-query >/dev/null 2>&1; then
  echo "setup: this script is for Debian 12; install the equivalents of: ${PACKAGES[*]}" >&2
  exit 1
fi

# The 32-bit Wine needs the i386 architecture.
if [[ $(dpkg --print-architecture) != i386 ]] &&
   ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "setup: adding the i386 architecture" >&2
  as_root dpkg --add-architecture i386
  need_update=1
fi

# Installed packages, by name and by name:architecture.
declare -A installed=()
native_arch=$(dpkg --print-architecture)
while read -r name state; do
  [[ $state == ii ]] || continue
  installed[$name]=1
  [[ $name == *:* ]] || installed[$name:$native_arch]=1
  installed[${name%:"$native_arch"}]=1
done < <(dpkg-query -W -f='${binary:Package} ${db:Status-Abbrev}\n' "${PACKAGES[@]}" 2>/dev/null || true)
missing=()
for p in "${PACKAGES[@]}"; do
  [[ -n ${installed[$p]:-} ]] || missing+=("$p")
done

if [[ ${#missing[@]} -gt 0 ]]; then
  echo "setup: installing ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  as_root apt-get update -q
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
elif [[ -n ${need_update:-} ]]; then
  as_root apt-get update -q
fi

# Without the generated locale Wine runs as an English system (code page
# 1252) whatever LANG says.
if ! locale -a 2>/dev/null | grep -qix 'ja_JP\.utf-\?8'; then
  echo "setup: generating $LOCALE" >&2
  if [[ -f /etc/locale.gen ]] && grep -q "^# *$LOCALE UTF-8" /etc/locale.gen; then
    as_root sed -i "s/^# *\($LOCALE UTF-8\)/\1/" /etc/locale.gen
  elif ! grep -q "^$LOCALE UTF-8" /etc/locale.gen 2>/dev/null; then
    echo "$LOCALE UTF-8" | as_root tee -a /etc/locale.gen >/dev/null
  fi
  as_root locale-gen
fi
