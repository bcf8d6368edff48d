#!/bin/bash
# The test command: installs what is missing, then builds and tests
# everything and prints a summary; exits non-zero on any failure.
#   scripts/test.sh
# Stages: set-up (scripts/setup.sh); the full test books, built in the
# background into a cache outside the checkout (scripts/books.sh), and the
# compressed copies of the test books (scripts/compressed-books.sh); native
# build (build/native) and its tests; Windows build (build/win32) and its
# tests under Wine; fuzz build (build/fuzz, clang) and a bounded run of every
# fuzzer (scripts/fuzz.sh). Benchmarks are built, not run (scripts/bench.sh).
# Every tree is built with warnings as errors (TAVOLIN_WERROR=OFF to relax).
# Quick when everything is built already: only what changed is rebuilt.
# Environment: TAVOLIN_SHARED_DIR (default ../shared beside the checkout),
# TAVOLIN_BOOK_CACHE, TAVOLIN_FUZZ_SECONDS (default 20), JOBS (default: cores),
# TAVOLIN_WERROR (default ON).
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
jobs=${JOBS:-$(nproc)}
# Wine tests mostly wait: run more of them than there are cores.
wine_jobs=$(( jobs * 2 < 4 ? 4 : (jobs * 2 > 16 ? 16 : jobs * 2) ))
shared=${TAVOLIN_SHARED_DIR:-$root/../shared}
[[ -d $shared ]] && shared=$(cd "$shared" && pwd)
fuzz_seconds=${TAVOLIN_FUZZ_SECONDS:-20}
werror=${TAVOLIN_WERROR:-ON}
build=$root/build
mkdir -p "$build"
export CI=${CI:-}

stage_names=()
stage_times=()
stage_results=()
failures=0
record() {  # record NAME SECONDS STATUS
  stage_names+=("$1")
  stage_times+=("$2")
  stage_results+=("$3")
  [[ $3 == ok || $3 == skipped* ]] || failures=$((failures + 1))
}
# stage NAME COMMAND...: runs a stage, timing it and keeping its result.
stage() {
  local name=$1
  shift
  echo
  echo "=== $name"
  local start=$SECONDS
  "$@"
  local code=$?
  record "$name" $((SECONDS - start)) "$([[ $code == 0 ]] && echo ok || echo "FAILED ($code)")"
  return $code
}

total_start=$SECONDS

stage "set-up" scripts/setup.sh || {
  echo "test: set-up failed; nothing else can run" >&2
  exit 1
}

# Includes between folders follow the layer order (a failure is recorded; the rest still runs).
stage "layers" scripts/check-layers.py

# The full books take minutes and one core each: build them while compiling,
# then the compressed copies of them and of the prebuilt books.
books_log=$build/books.log
copies_out=$build/compressed-books.out
rm -f "$build/books.seconds"
( start=$SECONDS
  TAVOLIN_SHARED_DIR=$shared scripts/books.sh >"$books_log.out" 2>"$books_log"
  code=$?
  cache=$(tail -n 1 "$books_log.out" 2>/dev/null)
  [[ -n $cache && -d $cache ]] || cache=
  TAVOLIN_SHARED_DIR=$shared scripts/compressed-books.sh $cache >"$copies_out" 2>>"$books_log" || code=1
  echo $((SECONDS - start)) >"$build/books.seconds"
  exit $code ) &
books_pid=$!

configure() {  # configure DIR ARGS...
  local dir=$1
  shift
  cmake -S "$root" -B "$dir" -DTAVOLIN_SHARED_DIR="$shared" -DTAVOLIN_WERROR="$werror" "$@" \
    >"$dir.configure.log" 2>&1 ||
    { cat "$dir.configure.log"; return 1; }
}
build_tree() {  # build_tree DIR [TARGET]: keeps going past errors to build all it can
  local dir=$1 target=${2:-all}
  cmake --build "$dir" --target "$target" -j"$jobs" -- -k 2>&1 | grep -v '^\[' | grep -v '^make\[.*directory'
  return "${PIPESTATUS[0]}"
}

native=$build/native
win=$build/win32
fuzz=$build/fuzz
native_ok=0 win_ok=0 fuzz_ok=0
mkdir -p "$native" "$win" "$fuzz"

native_build() {
  configure "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo && build_tree "$native"
}
win_build() {
  configure "$win" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-w64-mingw32.cmake" &&
    build_tree "$win"
}
# Fuzzers (clang, ASan + UBSan); only the fuzzer programs are built.
fuzz_build() {
  configure "$fuzz" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVOLIN_FUZZ=ON -DTAVOLIN_TESTS=OFF &&
    build_tree "$fuzz" tavolin_fuzzers
}

stage "native build" native_build && native_ok=1
# The Wine template is made meanwhile (that mostly waits on Wine).
scripts/wine-prefix.sh "$win/wine-template" >"$build/wine-template.log" 2>&1 &
template_pid=$!
stage "Windows build" win_build && win_ok=1
stage "fuzz build" fuzz_build && fuzz_ok=1

echo
echo "=== full books"
wait "$books_pid"
books_code=$?
cat "$books_log"
full_books=$(tail -n 1 "$books_log.out" 2>/dev/null)
books_seconds=$(cat "$build/books.seconds" 2>/dev/null || echo 0)
if [[ $books_code != 0 ]]; then
  record "full books (background)" "$books_seconds" "FAILED ($books_code)"
elif [[ -n $full_books && -d $full_books ]]; then
  record "full books (background)" "$books_seconds" ok
  export TAVOLIN_FULL_BOOKS=$full_books
  echo "TAVOLIN_FULL_BOOKS=$TAVOLIN_FULL_BOOKS"
else
  record "full books (background)" "$books_seconds" "skipped (no shared material)"
fi
book_copies=$(tail -n 1 "$copies_out" 2>/dev/null)
if [[ -n $book_copies && -d $book_copies ]]; then
  export TAVOLIN_BOOK_COPIES=$book_copies
  echo "TAVOLIN_BOOK_COPIES=$TAVOLIN_BOOK_COPIES"
fi

# Native tests. Build errors above already count; ctest still runs what
# was built (missing programs show as "Not Run").
stage "native tests" ctest --test-dir "$native" -j"$jobs" --output-on-failure --no-tests=ignore

# Windows tests under Wine. ctest -V keeps every test's output (GoogleTest's
# lines included); it is printed afterwards test by test, then the summary.
wait "$template_pid" || { echo "test: making the Wine template failed:"; cat "$build/wine-template.log"; }
win_tests() {
  local log=$win/ctest-verbose.log
  ctest --test-dir "$win" -j"$wine_jobs" -V --no-tests=ignore >"$log" 2>&1
  local code=$?
  # Lines of test N start with "N: "; group them by test, in test order.
  # (grep -a: a few tests print Shift JIS bytes, which would make grep call
  # the log binary and drop the lines after them.)
  grep -aE '^[0-9]+: ' "$log" | sort -s -n -t: -k1,1 |
    awk -F': ' '$1 != last { print "--- test " $1; last = $1 } { sub(/^[0-9]+: /, ""); print }'
  echo
  sed -n '/^[0-9]*% tests passed/,$p' "$log"
  grep -aE '^ *[0-9]+/[0-9]+ Test +#' "$log" | sort -t'#' -k2 -n | sed 's/^ *//'
  return $code
}
stage "Windows tests (Wine)" win_tests

# Fuzzers.
if [[ $fuzz_ok == 1 ]]; then
  stage "fuzzing (${fuzz_seconds} s each)" scripts/fuzz.sh -t "$fuzz_seconds" -j "$jobs" "$fuzz"
else
  record "fuzzing" 0 "FAILED (fuzz build failed)"
fi

# Nothing of a Wine run may outlive it.
left=$(grep -lzF "WINEPREFIX=$build/win32/wine-template/runs/" /proc/[0-9]*/environ 2>/dev/null |
       sed 's|/proc/||; s|/environ||' | tr '\n' ' ')
if [[ -n $left ]]; then
  echo "test: Wine processes left over: $left"
  ps -o pid,args -p "${left// /,}" 2>/dev/null
  record "no leftover Wine processes" 0 "FAILED"
fi

echo
echo "=== summary"
for i in "${!stage_names[@]}"; do
  printf '  %-28s %5s s  %s\n' "${stage_names[$i]}" "${stage_times[$i]}" "${stage_results[$i]}"
done
printf '  %-28s %5s s\n' "total" $((SECONDS - total_start))
if [[ $failures -gt 0 ]]; then
  echo "test: $failures stage(s) failed"
  exit 1
fi
echo "test: all passed"
