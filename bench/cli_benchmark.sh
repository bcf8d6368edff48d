#!/usr/bin/env bash
# Times batches of lookups with tavolin-cli and, on the same machine in the
# same run, with eblook (the EB library's lookup tool) on the full EDICT and
# GCIDE books. Prints one line per book and method: seconds and peak memory.
#
#   bench/cli_benchmark.sh [-n COUNT] [-c CLI] [-b BOOKS_DIR]
#
# BOOKS_DIR holds edict/ and gcide/ (built from ../shared/books when absent).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
count=10000
cli="$top/build/native/bin/tavolin-cli"
books="${TAVOLIN_FULL_BOOKS:-${XDG_CACHE_HOME:-$HOME/.cache}/tavolin/books}"
shared="${TAVOLIN_SHARED_DIR:-$top/../shared}"
while getopts "n:c:b:" opt; do
  case $opt in
    n) count=$OPTARG ;;
    c) cli=$OPTARG ;;
    b) books=$OPTARG ;;
    *) echo "usage: $0 [-n COUNT] [-c CLI] [-b BOOKS_DIR]" >&2; exit 2 ;;
  esac
done
[ -x "$cli" ] || { echo "$0: $cli not built" >&2; exit 2; }
command -v eblook >/dev/null || { echo "$0: eblook not installed (apt-get install eblook)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "$0: GNU time not installed (apt-get install time)" >&2; exit 2; }

for b in edict gcide; do
  if [ ! -f "$books/$b/CATALOGS" ]; then
    echo "building the full $b book into $books/$b ..." >&2
    mkdir -p "$books"
    "$shared/books/$b/build.sh" "$books/$b" >&2
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Word lists: every k-th headword of the dictionaries' own sources, so that
# most lookups hit, from all over the alphabet and the kana order.
pick() { awk -v n="$count" '{w[NR]=$0} END {step=NR/n; if (step<1) step=1; for (i=1; i<=n && int((i-1)*step)+1<=NR; i++) print w[int((i-1)*step)+1]}'; }
iconv -f EUC-JP -t UTF-8 /usr/share/edict/edict | tail -n +2 | sed 's/ .*//' | pick > "$work/edict.words"
grep -v '^00-database' /usr/share/dictd/gcide.index | cut -f1 | grep -v ' ' | pick > "$work/gcide.words"

measure() {  # label command... ; reads stdin from $input
  local label=$1; shift
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" < "$input" > "$work/out" 2>/dev/null || true
  read -r secs kb < "$work/time"
  # Hit lines: ours "N<TAB>heading", eblook's " N. block:offset<TAB>heading".
  local hits
  hits=$(grep -c -E '^[0-9]+'$'\t''|[0-9]+\. [0-9]+:[0-9]+'$'\t' "$work/out" || true)
  printf '%-34s %8.2f s %9d KB  %7d hits\n' "$label" "$secs" "$kb" "$hits"
}

echo "lookups per batch: $count"
for b in edict gcide; do
  words="$work/$b.words"
  for m in exact:exact forward:word backward:endword; do
    ours=${m%%:*}; theirs=${m##*:}
    input="$words"
    measure "tavolin-cli $b $ours" "$cli" -d "$books/$b" -m "$ours" -
    { echo "select 1"; echo "set max-hits 0"; echo "set search-method $theirs"; sed 's/^/search /' "$words"; } > "$work/eb.in"
    input="$work/eb.in"
    measure "eblook      $b $theirs" eblook -e utf8 "$books/$b"
  done
done
