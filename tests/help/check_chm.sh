#!/bin/bash
# check_chm.sh EXTRACT_CHMLIB FILE.chm HELP_SOURCE_DIR WORK_DIR
# Extracts the help file and compares what it holds with the sources: each
# file of the project's [FILES] list, the contents and the index, in code
# page 932 as they went in; every page the contents and the index name is in
# the file. Prints one line per check and "N passed, N failed".
set -uo pipefail
extract=$1 chm=$2 src=$3 work=$4
passed=0 failed=0
check() {  # check OK WHAT
  if [[ $1 == 0 ]]; then passed=$((passed + 1)); echo "ok   $2"; else failed=$((failed + 1)); echo "FAIL $2"; fi
}
rm -rf "$work" && mkdir -p "$work/out"
"$extract" "$chm" "$work/out" > "$work/extract.log" 2>&1
check $? "extract_chmLib reads $(basename "$chm")"

same_as_source() {  # same_as_source SOURCE NAME_IN_CHM
  [[ -f "$work/out/$2" ]] && iconv -f UTF-8 -t CP932 "$1" | cmp -s - "$work/out/$2"
}
files=$(sed -n '/^\[FILES\]/,/^\[/p' "$src/zubri.hhp" | grep -v '^\[' | tr -d '\r' | grep .)
[[ $(echo "$files" | wc -l) -ge 9 ]]; check $? "the project lists the pages"
for page in "$src"/pages/*; do
  echo "$files" | grep -qx "$(basename "$page")"; check $? "$(basename "$page") is in the project's list"
done
for name in $files; do
  same_as_source "$src/pages/$name" "$name"; check $? "page $name"
done
same_as_source "$src/contents.hhc" contents.hhc; check $? "contents file contents.hhc"
same_as_source "$src/index.hhk" index.hhk; check $? "index file index.hhk"
for list in contents.hhc index.hhk; do
  missing=0
  for page in $(grep -o 'name="Local" value="[^"]*"' "$src/$list" | sed 's/.*value="//; s/"$//' | sort -u); do
    [[ -f "$work/out/$page" ]] || { echo "  $list names $page, which is not in the file"; missing=1; }
  done
  check $missing "every page that $list names is in the file"
done
# The system file names the contents and the default page (HTML Help opens them).
grep -qa 'contents.hhc' "$work/out/#SYSTEM" && grep -qa 'index.html' "$work/out/#SYSTEM"
check $? "#SYSTEM names contents.hhc and index.html"
echo "$passed passed, $failed failed"
[[ $failed == 0 ]]
