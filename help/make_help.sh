#!/bin/bash
# Compiles the help file: make_help.sh SOURCE_DIR WORK_DIR OUTPUT.chm
# The sources are UTF-8; HTML Help reads a Japanese help file's pages,
# contents and index in code page 932, so each is converted on the way.
set -euo pipefail
src=$1 work=$2 out=$3
chmcmd=${CHMCMD:-chmcmd}
rm -rf "$work"
mkdir -p "$work"
for file in "$src"/zubri.hhp "$src"/contents.hhc "$src"/index.hhk "$src"/pages/*; do
  # iconv fails on a character that code page 932 does not have.
  iconv -f UTF-8 -t CP932 "$file" > "$work/$(basename "$file")"
done
(cd "$work" && "$chmcmd" --verbosity 0 zubri.hhp > chmcmd.log 2>&1) || { cat "$work/chmcmd.log" >&2; exit 1; }
[[ -s "$work/zubri.chm" ]] || { echo "make_help: chmcmd wrote no zubri.chm" >&2; exit 1; }
mv "$work/zubri.chm" "$out"
