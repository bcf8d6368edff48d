#!/bin/bash
# Measures what the fuzzers reach: a clang coverage build of every fuzzer
# (with the fuzz build's sanitizers) runs each input of its corpora once:
# the corpus a fuzzing run grew (FUZZ_BUILD/fuzz-corpus/<name>/, from
# scripts/fuzz.sh), its seeds and its regression inputs. Prints, per fuzzer,
# the inputs run and the line coverage of the code it links, then the lines
# of the chosen files that all fuzzers together reach.
#   scripts/fuzz-coverage.sh [-b COVERAGE_BUILD] [FUZZ_BUILD] [FILE...]
# COVERAGE_BUILD defaults to build/coverage, FUZZ_BUILD to build/fuzz; FILEs
# are source paths relative to the checkout (default: the files the fuzzers
# were written to reach). Needs llvm-profdata and llvm-cov (Debian: llvm).
# Not part of the test command.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
coverage=$root/build/coverage
while getopts 'b:' opt; do
  case $opt in
    b) coverage=$OPTARG ;;
    *) echo "usage: fuzz-coverage.sh [-b COVERAGE_BUILD] [FUZZ_BUILD] [FILE...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
fuzz=${1:-$root/build/fuzz}
[[ $# -gt 0 ]] && shift
files=("$@")
if [[ ${#files[@]} -eq 0 ]]; then
  files=(platform/posix_file_system.cpp search/search.cpp search/keyword_search.cpp text/candidate_list.cpp
         search/hit_list.cpp search/index_walk.cpp media/media_links.cpp book/discovery.cpp
         settings/settings.cpp settings/memory_settings.cpp cli/render.cpp book/gaiji_map.cpp cli/lookup.cpp
         cli/books.cpp book/gaiji.cpp text/page_scanner.cpp text/display_model.cpp app/keyword_history.cpp)
fi
for tool in llvm-profdata llvm-cov; do
  command -v "$tool" >/dev/null || { echo "fuzz-coverage: $tool is missing (apt-get install llvm)" >&2; exit 1; }
done

flags="-fprofile-instr-generate -fcoverage-mapping"
cmake -S "$root" -B "$coverage" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVOLIN_FUZZ=ON -DTAVOLIN_TESTS=OFF \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
cmake --build "$coverage" --target tavolin_fuzzers -j"${JOBS:-$(nproc)}" >/dev/null

profiles=$coverage/profiles
rm -rf "$profiles"
mkdir -p "$profiles"
export ASAN_OPTIONS=detect_leaks=0
objects=()
printf '%-24s %10s %10s %8s\n' fuzzer executions inputs lines
while IFS=$'\t' read -r name program seed max_len timeout regressions dict; do
  [[ -n $name ]] || continue
  dirs=()
  for d in "$fuzz/fuzz-corpus/$name" "$seed" "$regressions"; do [[ -d $d ]] && dirs+=("$d"); done
  LLVM_PROFILE_FILE=$profiles/$name.profraw "$program" -runs=0 -max_len="$max_len" \
    -timeout="$timeout" -rss_limit_mb=4096 "${dirs[@]}" >"$profiles/$name.log" 2>&1 || true
  llvm-profdata merge -sparse -o "$profiles/$name.profdata" "$profiles/$name.profraw"
  inputs=$(grep -oE 'INITED.*corp: [0-9]+' "$profiles/$name.log" | grep -oE '[0-9]+$' | tail -n 1)
  executions=$(grep -E '^stat::number_of_executed_units:' "$fuzz/fuzz-logs/$name.log" 2>/dev/null |
               grep -oE '[0-9]+' || echo -)
  lines=$(llvm-cov report "$program" -instr-profile="$profiles/$name.profdata" 2>/dev/null |
          awk '$1 == "TOTAL" { print $10 }')
  printf '%-24s %10s %10s %8s\n' "$name" "$executions" "${inputs:--}" "${lines:--}"
  objects+=(-object "$program")
done <"$coverage/fuzzers.txt"

llvm-profdata merge -sparse -o "$profiles/all.profdata" "$profiles"/*.profraw
echo
echo "lines reached by all fuzzers together:"
printf '%-36s %8s %8s %8s\n' file lines missed cover
report=$(llvm-cov report "${objects[@]:1}" -instr-profile="$profiles/all.profdata" 2>/dev/null)
for f in "${files[@]}"; do
  # The fuzz build compiles a mirror of the sources (sjis-src); match by the
  # path inside the checkout.
  line=$(grep -E "(^|/)${f//./\\.} " <<<"$report" | head -n 1 || true)
  if [[ -z $line ]]; then
    printf '%-36s %8s\n' "$f" "not linked"
  else
    awk -v f="$f" '{ printf "%-36s %8s %8s %8s\n", f, $8, $9, $10 }' <<<"$line"
  fi
done
