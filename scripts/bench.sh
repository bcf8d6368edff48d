#!/bin/bash
# Runs every benchmark of a native build and prints the figures (they are
# reported, never asserted):
#   scripts/bench.sh [BUILD_DIR] [benchmark options...]
# BUILD_DIR defaults to build/native; benchmarks.txt there lists them
# (tavolin_benchmark). Options go to each program, e.g.
# --benchmark_filter=Search --benchmark_min_time=0.2
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build/native}
[[ $# -gt 0 ]] && shift
list=$build/benchmarks.txt
[[ -f $list ]] || { echo "bench: no $list (configure and build $build first)" >&2; exit 1; }
export TAVOLIN_SHARED=${TAVOLIN_SHARED:-${TAVOLIN_SHARED_DIR:-$root/../shared}}
# The full books, when scripts/books.sh has built them.
cache=${TAVOLIN_BOOK_CACHE:-${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/tavolin/books}
if [[ -z ${TAVOLIN_FULL_BOOKS:-} && -f $cache/edict.stamp && -f $cache/gcide.stamp ]]; then
  export TAVOLIN_FULL_BOOKS=$cache
fi
failed=0
while IFS=$'\t' read -r name program; do
  [[ -n $name ]] || continue
  echo "== $name"
  "$program" "$@" </dev/null || { echo "bench: $name failed"; failed=1; }
done <"$list"
exit $failed
