#!/bin/bash
# Runs every fuzzer of a fuzz build for a bounded time, several at once:
#   scripts/fuzz.sh [-t SECONDS] [-j JOBS] [BUILD_DIR] [NAME...]
# BUILD_DIR (default build/fuzz) is a build configured with -DTAVOLIN_FUZZ=ON
# whose fuzzers.txt lists the fuzzers (tavolin_fuzzer). Each fuzzer works on
# BUILD_DIR/fuzz-corpus/<name>/, seeded from its corpus folder in the source
# tree (never written to), after the inputs that once found a fault
# (fuzz/regressions/<name>/, also run by the native tests); what it finds
# goes to BUILD_DIR/fuzz-artifacts/. Each input has the fuzzer's own time
# bound (tavolin_fuzzer's TIMEOUT). SECONDS defaults to $TAVOLIN_FUZZ_SECONDS
# or 20, JOBS to the core count.
# Exits 1 when a fuzzer fails (a crash, leak, timeout or sanitizer report).
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${TAVOLIN_FUZZ_SECONDS:-20}
jobs=$(nproc)
while getopts 't:j:' opt; do
  case $opt in
    t) seconds=$OPTARG ;;
    j) jobs=$OPTARG ;;
    *) echo "usage: fuzz.sh [-t SECONDS] [-j JOBS] [BUILD_DIR] [NAME...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
build=${1:-$root/build/fuzz}
[[ $# -gt 0 ]] && shift
only=("$@")
list=$build/fuzzers.txt
if [[ ! -f $list ]]; then
  echo "fuzz: no $list (configure $build with -DTAVOLIN_FUZZ=ON first)" >&2
  exit 1
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:symbolize=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
logs=$build/fuzz-logs
mkdir -p "$logs"

run_one() {  # name program seed max_len timeout regressions dict
  local name=$1 program=$2 seed=$3 max_len=$4 timeout=$5 regressions=$6 dict=$7
  local corpus=$build/fuzz-corpus/$name artifacts=$build/fuzz-artifacts/$name/
  mkdir -p "$corpus" "$artifacts"
  local args=(-max_total_time="$seconds" -max_len="$max_len" -timeout="$timeout"
              -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts")
  [[ -n $dict ]] && args+=(-dict="$dict")
  local dirs=("$corpus")
  [[ -d $seed ]] && dirs+=("$seed")
  [[ -n $regressions && -d $regressions ]] && dirs+=("$regressions")
  "$program" "${args[@]}" "${dirs[@]}" >"$logs/$name.log" 2>&1
}

entries=()
while IFS=$'\t' read -r name program seed max_len timeout regressions dict; do
  [[ -n $name ]] || continue
  if [[ ${#only[@]} -gt 0 ]]; then
    keep=0
    for o in "${only[@]}"; do [[ $o == "$name" ]] && keep=1; done
    [[ $keep == 1 ]] || continue
  fi
  entries+=("$name"$'\t'"$program"$'\t'"$seed"$'\t'"${max_len:-65536}"$'\t'"${timeout:-2}"$'\t'"${regressions:-}"$'\t'"${dict:-}")
done <"$list"
if [[ ${#entries[@]} -eq 0 ]]; then
  echo "fuzz: no fuzzers declared yet"
  exit 0
fi

start=$SECONDS
declare -A pid_name=()
failed=()
passed=0
collect() {  # waits for one finished fuzzer
  local pid
  wait -n -p pid
  local code=$?
  local name=${pid_name[$pid]}
  unset "pid_name[$pid]"
  local stats
  stats=$(grep -E '^stat::(number_of_executed_units|new_units_added):' "$logs/$name.log" |
          sed 's/^stat:://' | tr '\n' ' ')
  if [[ $code == 0 ]]; then
    passed=$((passed + 1))
    echo "fuzz: ok   $name  $stats"
  else
    failed+=("$name")
    echo "fuzz: FAIL $name (exit $code); end of $logs/$name.log:"
    grep -vE '^(#[0-9]+|INFO:|MS:|stat::)' "$logs/$name.log" | tail -n 40 | sed 's/^/    /'
  fi
}
for entry in "${entries[@]}"; do
  IFS=$'\t' read -r name program seed max_len timeout regressions dict <<<"$entry"
  while [[ ${#pid_name[@]} -ge $jobs ]]; do collect; done
  if [[ ! -x $program ]]; then
    failed+=("$name")
    echo "fuzz: FAIL $name: $program was not built"
    continue
  fi
  run_one "$name" "$program" "$seed" "$max_len" "$timeout" "$regressions" "$dict" &
  pid_name[$!]=$name
done
while [[ ${#pid_name[@]} -gt 0 ]]; do collect; done

echo "fuzz: $passed passed, ${#failed[@]} failed, ${seconds} s each, $((SECONDS - start)) s in all"
[[ ${#failed[@]} -eq 0 ]]
