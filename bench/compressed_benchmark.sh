#!/usr/bin/env bash
# Times batches of lookups with tavolin-cli on the full EDICT, plain and in
# its ebzip copies (levels 0 and 5), and prints each time beside the plain
# one: the price of reading a compressed book. Each figure is the median of
# several runs of the whole batch (a fresh process each time).
#
#   bench/compressed_benchmark.sh [-n COUNT] [-r RUNS] [-c CLI] [-b BOOKS_DIR]
#
# BOOKS_DIR holds edict/ and ebzip/level0/edict, ebzip/level5/edict
# (scripts/books.sh and scripts/compressed-books.sh make them).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
count=10000
runs=5
cli="$top/build/native/bin/tavolin-cli"
books="${TAVOLIN_BOOK_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tavolin/books}"
while getopts "n:r:c:b:" opt; do
  case $opt in
    n) count=$OPTARG ;;
    r) runs=$OPTARG ;;
    c) cli=$OPTARG ;;
    b) books=$OPTARG ;;
    *) echo "usage: $0 [-n COUNT] [-r RUNS] [-c CLI] [-b BOOKS_DIR]" >&2; exit 2 ;;
  esac
done
[ -x "$cli" ] || { echo "$0: $cli not built" >&2; exit 2; }
for dir in edict ebzip/level0/edict ebzip/level5/edict; do
  [ -f "$books/$dir/CATALOGS" ] ||
    { echo "$0: $books/$dir missing (scripts/books.sh, then scripts/compressed-books.sh)" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Every k-th headword of EDICT's source, as bench/cli_benchmark.sh picks them.
pick() { awk -v n="$count" '{w[NR]=$0} END {step=NR/n; if (step<1) step=1; for (i=1; i<=n && int((i-1)*step)+1<=NR; i++) print w[int((i-1)*step)+1]}'; }
iconv -f EUC-JP -t UTF-8 /usr/share/edict/edict | tail -n +2 | sed 's/ .*//' | pick > "$work/words"

median_seconds() {  # median_seconds BOOK METHOD [ARGS...]
  local book=$1 method=$2
  shift 2
  local i
  for ((i = 0; i < runs; i++)); do
    local start end
    start=$(date +%s%N)
    "$cli" -d "$book" -m "$method" "$@" - < "$work/words" > "$work/out" 2>/dev/null || true
    end=$(date +%s%N)
    echo $(( (end - start) / 1000 ))
  done | sort -n | awk '{t[NR]=$1} END {printf "%.3f", t[int((NR+1)/2)] / 1e6}'
}

echo "lookups per batch: $(wc -l < "$work/words"), median of $runs runs"
printf '%-28s %9s %9s %9s %8s %8s\n' "batch" "plain" "level 0" "level 5" "x l0" "x l5"
for m in exact forward; do
  for what in headings entries; do
    args=()
    [ $what = entries ] && args=(-e)
    plain=$(median_seconds "$books/edict" "$m" "${args[@]}")
    l0=$(median_seconds "$books/ebzip/level0/edict" "$m" "${args[@]}")
    l5=$(median_seconds "$books/ebzip/level5/edict" "$m" "${args[@]}")
    awk -v label="edict $m, $what" -v p="$plain" -v a="$l0" -v b="$l5" \
      'BEGIN {printf "%-28s %8.3fs %8.3fs %8.3fs %7.2fx %7.2fx\n", label, p, a, b, a / p, b / p}'
  done
done
