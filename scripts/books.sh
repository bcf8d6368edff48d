#!/bin/bash
# Builds the full test books (the whole EDICT and GCIDE as EPWING books) into
# a cache outside the checkout, both at once, and only when a book is absent,
# incomplete or made from other inputs than now:
#   scripts/books.sh [CACHE_DIR]
# CACHE_DIR defaults to $TAVOLIN_BOOK_CACHE, else
# ${XDG_CACHE_HOME:-$HOME/.cache}/tavolin/books. Each book lands in
# CACHE_DIR/<name>/ (CATALOGS, <SUBBOOK>/DATA/HONMON, ...), with a stamp file
# CACHE_DIR/<name>.stamp written last. The shared test material is found at
# $TAVOLIN_SHARED_DIR or ../shared beside the checkout; without it (or
# without FreePWING and the dictionary packages) the script says so and
# exits 0: the tests that need a full book then skip.
# Prints the cache directory on its last line of standard output.
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
shared=${TAVOLIN_SHARED_DIR:-$root/../shared}
cache=${1:-${TAVOLIN_BOOK_CACHE:-${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/tavolin/books}}
books=(edict gcide)

if [[ ! -d $shared/books ]]; then
  echo "books: no shared test material at $shared: full books not built" >&2
  exit 0
fi
shared=$(cd "$shared" && pwd)
for tool in fpwmake perl iconv python3; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "books: $tool missing (scripts/setup.sh installs it): full books not built" >&2
    exit 0
  fi
done
mkdir -p "$cache" || exit 1
cache=$(cd "$cache" && pwd)

# What a book is made from: its build scripts and the package versions.
stamp_of() {
  local name=$1
  {
    (cd "$shared/books" && find "$name" common -type f ! -name '*.md' -print0 |
       sort -z | xargs -0 sha256sum)
    dpkg-query -W -f='${Package} ${Version}\n' freepwing edict dict-gcide 2>/dev/null
  } | sha256sum | cut -d' ' -f1
}

build_one() {
  local name=$1 stamp=$2 out=$cache/$1 tmp=$cache/$1.building
  rm -rf "$tmp"
  if ! bash "$shared/books/$name/build.sh" "$tmp" >"$cache/$name.log" 2>&1; then
    echo "books: building $name failed; last lines of $cache/$name.log:" >&2
    tail -n 20 "$cache/$name.log" >&2
    rm -rf "$tmp"
    return 1
  fi
  rm -rf "$out" && mv "$tmp" "$out" && echo "$stamp" >"$cache/$name.stamp"
}

start=$SECONDS
pids=()
names=()
for name in "${books[@]}"; do
  stamp=$(stamp_of "$name")
  if [[ -f $cache/$name/CATALOGS && -f $cache/$name.stamp &&
        $(<"$cache/$name.stamp") == "$stamp" ]]; then
    echo "books: $name up to date" >&2
    continue
  fi
  rm -f "$cache/$name.stamp"
  echo "books: building $name" >&2
  build_one "$name" "$stamp" &
  pids+=($!)
  names+=("$name")
done

failed=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    echo "books: ${names[$i]} built" >&2
  else
    failed=1
  fi
done
[[ ${#pids[@]} -gt 0 ]] && echo "books: done in $((SECONDS - start)) s" >&2
echo "$cache"
exit $failed
