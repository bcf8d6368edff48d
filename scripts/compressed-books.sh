#!/bin/bash
# Makes compressed copies of the test books with ebzip (Debian's eb-utils),
# as owners of EPWING books keep them, so that every test of a plain book
# can run on them too:
#   scripts/compressed-books.sh [CACHE_DIR]
# CACHE_DIR is the cache of scripts/books.sh (same default). The copies land
# in CACHE_DIR/ebzip/level<N>/<book>/ for the levels 0 (slices of 2 KB) and
# 5 (64 KB), of the prebuilt books and of the full books that scripts/books.sh
# has built; a stamp beside each copy (what it was made from) is written
# last, and an up-to-date copy is kept. Without ebzip or the shared material
# the script says so and exits 0 (the tests of the copies then skip).
# Prints CACHE_DIR/ebzip on its last line of standard output.
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
shared=${TAVOLIN_SHARED_DIR:-$root/../shared}
cache=${1:-${TAVOLIN_BOOK_CACHE:-${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/tavolin/books}}
levels=(0 5)
prebuilt=(features edict-small gcide-small)
full=(edict gcide)

if [[ ! -d $shared/books/prebuilt ]]; then
  echo "compressed-books: no shared test material at $shared: no compressed copies" >&2
  exit 0
fi
if ! command -v ebzip >/dev/null 2>&1; then
  echo "compressed-books: ebzip missing (scripts/setup.sh installs eb-utils): no compressed copies" >&2
  exit 0
fi
shared=$(cd "$shared" && pwd)
mkdir -p "$cache/ebzip" || exit 1
cache=$(cd "$cache" && pwd)
out=$cache/ebzip
tool_version=$(dpkg-query -W -f='${Version}' eb-utils 2>/dev/null || ebzip --version 2>&1 | head -n 1)

# What a copy is made from: the plain book's files, the level, the tool.
stamp_of() {  # stamp_of BOOK_DIR LEVEL
  { (cd "$1" && find . -type f -print0 | sort -z | xargs -0 sha256sum)
    echo "level $2 ebzip $tool_version"; } | sha256sum | cut -d' ' -f1
}
# A full book is known by the stamp scripts/books.sh wrote for it.
full_stamp_of() {  # full_stamp_of NAME LEVEL
  { cat "$cache/$1.stamp"; echo "level $2 ebzip $tool_version"; } | sha256sum | cut -d' ' -f1
}

compress_one() {  # compress_one BOOK_DIR LEVEL NAME STAMP
  local book=$1 level=$2 name=$3 stamp=$4
  local dest=$out/level$level/$name tmp=$out/level$level/$name.making
  rm -rf "$tmp" && mkdir -p "$tmp"
  if ! ebzip --keep --quiet --force-overwrite --level "$level" --output-directory "$tmp" "$book" \
       >"$out/level$level/$name.log" 2>&1; then
    echo "compressed-books: ebzip failed on $name at level $level; see $out/level$level/$name.log" >&2
    rm -rf "$tmp"
    return 1
  fi
  rm -rf "$dest" && mv "$tmp" "$dest" && echo "$stamp" >"$dest.stamp"
}

start=$SECONDS
pids=()
labels=()
for level in "${levels[@]}"; do
  mkdir -p "$out/level$level"
  for name in "${prebuilt[@]}" "${full[@]}"; do
    if [[ " ${full[*]} " == *" $name "* ]]; then
      book=$cache/$name
      [[ -f $book/CATALOGS && -f $cache/$name.stamp ]] || continue
      stamp=$(full_stamp_of "$name" "$level")
    else
      book=$shared/books/prebuilt/$name
      [[ -f $book/CATALOGS ]] || continue
      stamp=$(stamp_of "$book" "$level")
    fi
    dest=$out/level$level/$name
    if [[ -f $dest/CATALOGS && -f $dest.stamp && $(<"$dest.stamp") == "$stamp" ]]; then
      continue
    fi
    rm -f "$dest.stamp"
    compress_one "$book" "$level" "$name" "$stamp" &
    pids+=($!)
    labels+=("$name level $level")
  done
done

failed=0
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || failed=1
done
[[ ${#pids[@]} -gt 0 ]] && echo "compressed-books: made ${#pids[@]} copies in $((SECONDS - start)) s" >&2
echo "$out"
exit $failed
