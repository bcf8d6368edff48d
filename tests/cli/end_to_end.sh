#!/usr/bin/env bash
# Runs the built tavolin-cli on the prebuilt books and checks what a user sees.
#   end_to_end.sh TAVOLIN_CLI SHARED_DIR
set -u
cli=$1
shared=$2
books=$shared/books/prebuilt
if [ ! -d "$books/features" ]; then
  echo "SKIP: the shared books are not available at $books"
  exit 0
fi
F=$books/features
E=$books/edict-small
G=$books/gcide-small
pass=0
fail=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

check() {  # name expected-status expected-output-regex command...
  local name=$1 status=$2 pattern=$3
  shift 3
  "$@" > "$work/out" 2> "$work/err"
  local got=$?
  if [ "$got" != "$status" ]; then
    echo "FAIL $name: exit status $got, expected $status"; sed 's/^/  | /' "$work/err" | head -5; fail=$((fail+1)); return
  fi
  if [ -n "$pattern" ] && ! grep -Pzq -- "$pattern" "$work/out" "$work/err"; then
    echo "FAIL $name: output does not match /$pattern/"; sed 's/^/  | /' "$work/out" "$work/err" | head -20; fail=$((fail+1)); return
  fi
  echo "ok   $name"; pass=$((pass+1))
}
count_lines() { grep -c -- "$1" "$work/out"; }

check "list shows every subbook" 0 \
  '1\t機能見本辞典（テスト用）\tFEATURES\tmethods=normal,exact,forward,backward,keyword,menu,copyright\tgaiji=wide:5,narrow:7.*\n2\t第二副本（検索の重複用）\tEXTRA\t.*\n3\tＥＤＩＣＴ和英辞典\tEDICT\t.*\n4\tＧＣＩＤＥ英英辞典\tGCIDE' \
  "$cli" -d "$F" -d "$E" -d "$G" --list
check "books from TAVOLIN_BOOKS" 0 '2\t第二副本' env TAVOLIN_BOOKS="$F:$E" "$cli" --list

check "exact finds the three homographs" 0 '^(1\t[^\n]*はし[^\n]*\n){3}$' "$cli" -d "$F" -b 1 -m exact はし
check "forward collects the longer key too" 0 'はしご' "$cli" -d "$F" -b FEATURES -m forward はし
[ "$(count_lines はし)" = 4 ] && { echo "ok   forward gives four hits"; pass=$((pass+1)); } || { echo "FAIL forward gives four hits"; fail=$((fail+1)); }
check "backward finds a word end" 0 'ラーメン' "$cli" -d "$F" -m backward ーメン
check "keyword search ANDs its words" 0 '^1\tapple\n$' "$cli" -d "$F" -m keyword 'fruit red'
check "keyword search of one word" 0 'りんご.*\n.*apple|apple.*\n.*りんご' "$cli" -d "$F" -m keyword fruit
check "a book without a cross index finds nothing" 1 '' "$cli" -d "$F" -m cross apple
check "normal search covers both subbooks in order" 0 '^1\t2:142\tapple\n2\t[0-9]+:[0-9]+\tapple\n$' "$cli" -d "$F" -p apple
check "base forms: mice finds mouse" 0 '^1\tmouse\n$' "$cli" -d "$F" -b 1 mice
check "base forms: running finds run" 0 '1\trun\n' "$cli" -d "$F" -b 1 running
check "a limit cuts the list" 0 '^(1\t[^\n]*\n){2}$' "$cli" -d "$F" -b 1 -n 2 -m forward はし
check "entry text with a reference and its target" 0 'apple\n(.*\n)*See →りんご<2:2>\.' "$cli" -d "$F" -b 1 -e apple
check "entry text with a wide gaiji placeholder" 0 '【\{w:A121\}橋】' "$cli" -d "$F" -e たかはし
printf 'hA121\tu00E9\nzA121\tu9AD9\n' > "$work/map"
check "a gaiji map replaces placeholders" 0 '【髙橋】' "$cli" -d "$F" --gaiji-map "$work/map" -e たかはし
printf '# ok\nzA121\tu9AD9\nA121 u1\n' > "$work/badmap"
check "a malformed gaiji map names its line" 2 'badmap:3: expected' "$cli" -d "$F" --gaiji-map "$work/badmap" -e たかはし
check "narrow gaiji in an English heading" 0 'caf(\{n:A121\}|é)' "$cli" -d "$F" -m forward caf
check "pictures are marked" 0 '\[picture [0-9]+:[0-9]+\]' "$cli" -d "$F" --follow 4:424
check "sounds are marked" 0 '\[sound [0-9]+:[0-9]+\]' "$cli" -d "$F" --follow 4:708
check "following a reference prints its target" 0 '^apple\nA round fruit' "$cli" -d "$F" --follow 2:142
check "menu" 0 '機能見本辞典　メニュー\n→使い方<5:90>' "$cli" -d "$F" -b 1 --menu
check "copyright" 0 '.' "$cli" -d "$F" -b 1 --copyright
check "markup keeps emphasis and subscripts" 0 '<em>強調の中の<sub>下付き</sub>と<sup>上付き</sup></em>' "$cli" -d "$F" --markup -e しょしき

printf 'apple\nxyzzy\n\nはし\n' > "$work/words"
check "batch mode blocks" 0 '^== apple\n(1|2)\t.*apple\n.*\nhits: 2\n== xyzzy\nhits: 0\n== \nhits: 0\n== はし\n(.*\n){4}hits: 4\n$' \
  bash -c "\"$cli\" -d \"$F\" -m exact - < \"$work/words\""
check "JSON lines" 0 '"heading":"apple"' "$cli" -d "$F" --json -e apple mice
if command -v python3 >/dev/null; then
  python3 -c 'import json,sys
for line in open(sys.argv[1]): json.loads(line)' "$work/out" && { echo "ok   JSON lines parse"; pass=$((pass+1)); } || { echo "FAIL JSON lines parse"; fail=$((fail+1)); }
fi

check "nothing found: status 1" 1 '' "$cli" -d "$F" xyzzy
check "usage error: status 2" 2 'unknown option' "$cli" -d "$F" --frobnicate apple
check "no word: status 2" 2 'no word' "$cli" -d "$F"
check "missing books: status 2 naming the directory" 2 "$work/none: no CATALOGS" "$cli" -d "$work/none" apple
check "unknown subbook: status 2" 2 "no subbook 'NOPE'" "$cli" -d "$F" -b NOPE apple

# What the tool makes of words and positions it cannot take as they are.
check "an accented letter is searched as its base letter" 0 '^1\tcaf' "$cli" -d "$F" café
check "a character the books cannot hold: status 2 naming it" 2 'cannot search for "straße": the character ß \(U\+00DF\)' "$cli" -d "$F" straße
check "batch mode says how many a limit left out" 0 '^== はし\n1\t[^\n]*\nhits: 4 \(1 shown\)\n$' \
  bash -c "printf 'はし\n' | \"$cli\" -d \"$F\" -b 1 -n 1 -m forward -"
check "an odd offset starts no text: status 2" 2 'no text starts there' "$cli" -d "$F" --follow 2:143
check "an offset past the block: status 2" 2 'no text starts there' "$cli" -d "$F" --follow 2:2048
check "a book without a menu: one line, status 1" 1 '^tavolin-cli: the subbook has no menu\n$' "$cli" -d "$E" --menu
check "a method no subbook has: one line, status 1" 1 '^tavolin-cli: no chosen subbook has cross search \(see --list\)\n$' "$cli" -d "$F" -m cross apple
check "output that cannot be written: status 2" 2 'cannot write the output' bash -c "\"$cli\" -d \"$F\" -e -m forward a > /dev/full"
# Plain -e output ends every entry with a line holding only a form feed.
"$cli" -d "$F" -b 1 -e -m forward は > "$work/entries" 2>&1
heads=$("$cli" -d "$F" -b 1 -m forward は | wc -l)
feeds=$(grep -c $'^\f$' "$work/entries")
[ "$heads" -gt 1 ] && [ "$heads" = "$feeds" ] && { echo "ok   one form-feed line per entry ($feeds)"; pass=$((pass+1)); } ||
  { echo "FAIL form-feed lines: $feeds for $heads entries"; fail=$((fail+1)); }
check "half-width text keeps its subscript and superscript tags" 0 'H<sub>2</sub>O、x<sup>2</sup>。' "$cli" -d "$F" --markup -e しょしき
check "headings are printed whole" 0 '^1\tスリーディー・プロジェクション・マッピング【３Ｄプロジェクションマッピング】\n' "$cli" -d "$E" -m exact ３Ｄプロジェクションマッピング
check "the narrow opening quote of GCIDE is a backquote" 0 "Gr\\. 'a\`bax" "$cli" -d "$G" -e abacus
# A copy of the features book under the names of an ISO 9660 disc.
mkdir -p "$work/iso"
cp -r "$F"/. "$work/iso/"; chmod -R u+w "$work/iso"
find "$work/iso" -type f | while read -r f; do
  case $(basename "$f") in *.*) mv "$f" "$f;1" ;; *) mv "$f" "$f.;1" ;; esac
done
mv "$work/iso/CATALOGS.;1" "$work/iso/CATALOGS;1"
mv "$work/iso/FEATURES/DATA/HONMON.;1" "$work/iso/FEATURES/DATA/HONMON;1"
check "a book with ISO 9660 file names" 0 '^1\t2:142\tapple\n1\t[^\n]*\tgaiji=wide:5,narrow:7' \
  bash -c "\"$cli\" -d \"$work/iso\" -b 1 -p apple && \"$cli\" -d \"$work/iso\" --list"
check "ISO 9660 names: gaiji and the second subbook" 0 '【\{w:A121\}橋】' "$cli" -d "$work/iso" -e たかはし

# Damaged copies of the features book. A fault exits 2 and names the file;
# the other subbooks keep working and their hits are printed.
damaged() {  # name: a fresh writable copy in $work/name
  mkdir -p "$work/$1"
  cp -r "$F"/. "$work/$1/"; chmod -R u+w "$work/$1"
}
patch_bytes() {  # file offset hex-bytes
  printf "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}
H=FEATURES/DATA/HONMON
damaged cut1
head -c 100 "$F/CATALOGS" > "$work/cut1/CATALOGS"
check "truncated CATALOGS: status 2 naming the file" 2 'truncated file in [^\n]*cut1/CATALOGS' "$cli" -d "$work/cut1" apple
damaged none
printf '\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00' > "$work/none/CATALOGS"
check "a CATALOGS without subbooks: status 2 naming the file" 2 'none/CATALOGS: the CATALOGS file lists no subbooks' \
  "$cli" -d "$work/none" apple
damaged cut2
head -c 6000 "$F/$H" > "$work/cut2/$H"
check "HONMON cut after its index table: status 2 naming the file" 2 \
  'truncated file \(block 8\) in [^\n]*cut2/FEATURES/DATA/HONMON' "$cli" -d "$work/cut2" -b 1 apple
check "... keyword search too" 2 'cut2/FEATURES/DATA/HONMON' "$cli" -d "$work/cut2" -b 1 -m keyword fruit
check "... while the other subbook keeps working, still status 2" 2 '^2\tapple\n$' "$cli" -d "$work/cut2" apple
check "... and the damaged one is named" 2 'cut2/FEATURES/DATA/HONMON' "$cli" -d "$work/cut2" apple
"$cli" -d "$work/cut2" -e -m forward a > /dev/null 2>&1
st=$?
[ $st -le 2 ] && { echo "ok   truncated HONMON does not crash (status $st)"; pass=$((pass+1)); } || { echo "FAIL truncated HONMON: status $st"; fail=$((fail+1)); }
"$cli" -d "$work/cut2" --follow 200:0 > /dev/null 2>&1
st=$?
[ $st = 2 ] && { echo "ok   following a position past the end fails cleanly"; pass=$((pass+1)); } || { echo "FAIL follow past the end: status $st"; fail=$((fail+1)); }
check "a text cut off by the end of HONMON: the fault named, status 2" 2 \
  'no text at 4:424 in [^\n]*: truncated file \(block 4\) in [^\n]*cut2/FEATURES/DATA/HONMON' "$cli" -d "$work/cut2" --follow 4:424
check "a position beyond the book: out of range, status 2" 2 'position outside its area \(block 200\)' \
  "$cli" -d "$work/cut2" --follow 200:0
check "a menu beyond the end of HONMON: the fault named, status 2" 2 '(^|\n)tavolin-cli: truncated file \(block 5\) in [^\n]*cut2/FEATURES/DATA/HONMON\n$' \
  "$cli" -d "$work/cut2" -b 1 --menu
damaged table
head -c 10 "$F/$H" > "$work/table/$H"
check "the only subbook's index table unreadable: status 2 naming the file" 2 \
  'truncated file \(block 1\) in [^\n]*table/FEATURES/DATA/HONMON; the subbook.s index table cannot be read' \
  "$cli" -d "$work/table" -b 1 apple
# The word index's root (block 8) is a branch page of three 12-byte keys.
damaged loop
for k in 0 1 2; do patch_bytes "$work/loop/$H" $((7 * 2048 + 4 + k * 16 + 12)) '\x00\x00\x00\x08'; done
check "a looping index: status 2 naming the file" 2 'index pages form a loop \(block 8\) in [^\n]*loop/FEATURES/DATA/HONMON' \
  "$cli" -d "$work/loop" -b 1 apple
damaged badpage
patch_bytes "$work/badpage/$H" $((7 * 2048 + 2)) '\xff\xff'
check "a malformed index page: status 2 naming the file" 2 'malformed index page \(block 8\) in [^\n]*badpage/FEATURES/DATA/HONMON' \
  "$cli" -d "$work/badpage" -b 1 apple
check "... told once in a batch" 2 '^tavolin-cli: malformed[^\n]*\n$' bash -c "printf 'apple\\nmice\\n' | \"$cli\" -d \"$work/badpage\" -b 1 - 2>&1 >/dev/null"

# Compressed copies (scripts/compressed-books.sh, ebzip levels 0 and 5): the
# same queries give byte for byte the output of the plain book, and a
# damaged compressed file fails as a damaged plain one does.
copies=${TAVOLIN_BOOK_COPIES:-}
if [ -n "$copies" ] && [ -f "$copies/level0/features/CATALOGS" ]; then
  check "list names the compressed files" 0 \
    '1\t[^\n]*\tcompressed=HONMON,GAI16F,[^\n]*GAI48H\n2\t[^\n]*\tcompressed=HONMON\n3\tＥＤＩＣＴ[^\n]*\tcompressed=HONMON,GAI16H,GAI24H\n4\t[^\n]*\tcompressed=-\n' \
    "$cli" -d "$copies/level0/features" -d "$copies/level5/edict-small" -d "$F" --list
  { for c in あ い う え お か き く け こ さ し す せ そ た ち つ て と な に ぬ ね の は ひ ふ へ ほ \
             ま み む め も や ゆ よ ら り る れ ろ わ を ん ア カ サ タ ナ ハ マ ヤ ラ ワ 日 人 学 \
             a b c d e f g h i j k l m n o p q r s t u v w x y z; do echo "$c"; done
    printf 'apple\nはし\nmice\nrunning\nたかはし\nーメン\nfruit red\nabacus\n'; } > "$work/queries"
  same_output() {  # label plain-dir copy-dir args... (queries on standard input)
    local label=$1 plain=$2 copy=$3
    shift 3
    "$cli" -d "$plain" "$@" < "$work/queries" > "$work/plain.out" 2> "$work/plain.err"
    local s1=$?
    "$cli" -d "$copy" "$@" < "$work/queries" > "$work/copy.out" 2> "$work/copy.err"
    local s2=$?
    if [ $s1 = $s2 ] && cmp -s "$work/plain.out" "$work/copy.out" && [ -s "$work/plain.out" ]; then
      pass=$((pass+1))
    else
      echo "FAIL $label: $* differs on the compressed copy (status $s1 / $s2)"
      diff "$work/plain.out" "$work/copy.out" | head -5 | sed 's/^/  | /'
      fail=$((fail+1))
    fi
  }
  compared=0
  for book in features edict-small gcide-small edict gcide; do
    plain=$books/$book limit=0
    if [ ! -d "$plain" ]; then plain=${TAVOLIN_FULL_BOOKS:-/nonexistent}/$book limit=3; fi
    [ -f "$plain/CATALOGS" ] || continue
    for level in 0 5; do
      copy=$copies/level$level/$book
      [ -f "$copy/CATALOGS" ] || continue
      before=$pass
      for m in normal exact forward backward keyword; do
        same_output "$book level $level -m $m" "$plain" "$copy" -m "$m" -n "$limit" -e -p -
      done
      same_output "$book level $level JSON" "$plain" "$copy" --json -n "$limit" -e -
      same_output "$book level $level markup" "$plain" "$copy" --markup -m forward -n "$limit" -e -
      same_output "$book level $level menu and copyright" "$plain" "$copy" --menu --copyright
      [ $((pass - before)) = 8 ] && echo "ok   $book at ebzip level $level: the same output as the plain book"
      compared=$((compared+1))
    done
  done
  [ $compared -ge 6 ] && { echo "ok   $compared compressed copies compared"; pass=$((pass+1)); } ||
    { echo "FAIL only $compared compressed copies found in $copies"; fail=$((fail+1)); }

  # Damaged: a header that is none, against a plain HONMON with no index table.
  for kind in plain packed; do
    mkdir -p "$work/bad-$kind"
    cp -r "$copies/level0/features"/. "$work/bad-$kind/"; chmod -R u+w "$work/bad-$kind"
  done
  rm "$work/bad-plain/FEATURES/DATA/HONMON.ebz"
  head -c 100 "$F/FEATURES/DATA/HONMON" > "$work/bad-plain/FEATURES/DATA/HONMON"
  printf 'XXXXX' | dd of="$work/bad-packed/FEATURES/DATA/HONMON.ebz" conv=notrunc status=none
  "$cli" -d "$work/bad-plain" -e apple > "$work/plain.out" 2> "$work/plain.err"; s1=$?
  "$cli" -d "$work/bad-packed" -e apple > "$work/copy.out" 2> "$work/copy.err"; s2=$?
  # Each names its own fault: the cut file, the compressed file's header.
  if [ $s1 = $s2 ] && cmp -s "$work/plain.out" "$work/copy.out" &&
     grep -q 'truncated file (block 1) in [^ ]*bad-plain/FEATURES/DATA/HONMON; the subbook.s index table cannot be read' "$work/plain.err" &&
     grep -q 'impossible header value in [^ ]*bad-packed/FEATURES/DATA/HONMON.ebz; the subbook.s index table cannot be read' "$work/copy.err"; then
    echo "ok   a damaged compressed HONMON fails like a damaged plain one (status $s1)"; pass=$((pass+1))
  else
    echo "FAIL damaged compressed HONMON: status $s1 / $s2"; sed 's/^/  | /' "$work/plain.err" "$work/copy.err" | head; fail=$((fail+1))
  fi

  # Damaged slices from block 5 on, against a plain HONMON cut after block 4.
  for kind in plain packed; do
    rm -rf "$work/bad-$kind"; mkdir -p "$work/bad-$kind"
    cp -r "$copies/level0/features"/. "$work/bad-$kind/"; chmod -R u+w "$work/bad-$kind"
  done
  rm "$work/bad-plain/FEATURES/DATA/HONMON.ebz"
  head -c 8192 "$F/FEATURES/DATA/HONMON" > "$work/bad-plain/FEATURES/DATA/HONMON"
  python3 "$(dirname "$0")/break_ebzip.py" "$work/bad-packed/FEATURES/DATA/HONMON.ebz" 4
  same=0
  : > "$work/copy.all"
  for args in "-e -m forward a" "-e -m forward は" "-e apple" "--follow 3:0" "--follow 5:0" "--menu" "--copyright" \
              "-m keyword fruit" "-e -m backward ーメン"; do
    # shellcheck disable=SC2086
    "$cli" -d "$work/bad-plain" $args > "$work/plain.out" 2> "$work/plain.err"; s1=$?
    # shellcheck disable=SC2086
    "$cli" -d "$work/bad-packed" $args > "$work/copy.out" 2> "$work/copy.err"; s2=$?
    cat "$work/copy.err" >> "$work/copy.all"
    # The plain file is found cut when the book is loaded, the compressed one
    # when a damaged piece is read: the same answers, each fault its own name.
    if [ $s1 = $s2 ] && cmp -s "$work/plain.out" "$work/copy.out"; then
      same=$((same+1))
    else
      echo "FAIL damaged slices [$args]: status $s1 / $s2"; diff "$work/plain.out" "$work/copy.out" | head -4; fail=$((fail+1))
    fi
  done
  if [ $same = 9 ]; then
    if grep -q 'damaged compressed data (block [0-9]*) in [^ ]*bad-packed/FEATURES/DATA/HONMON.ebz' "$work/copy.all"; then
      echo "ok   damaged slices read as a plain file cut short does, naming the damaged piece"; pass=$((pass+1))
    else
      echo "FAIL damaged slices: no message names the damaged piece"; head -5 "$work/copy.all"; fail=$((fail+1))
    fi
  fi
else
  echo "SKIP compressed copies: TAVOLIN_BOOK_COPIES not set or not made (scripts/compressed-books.sh)"
fi

echo "$pass passed, $fail failed"
[ $fail = 0 ]
