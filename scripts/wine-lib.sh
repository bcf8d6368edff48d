# Shell functions shared by the Wine scripts (sourced, not run).

# Exports the environment of a quiet, Japanese (code page 932), 32-bit Wine
# using PREFIX, with HOME_DIR as the Unix home of its programs.
wine_env_for() {
  export WINEPREFIX=$1
  export HOME=$2
  export WINEARCH=win32
  export WINEDEBUG=${TAVOLIN_WINEDEBUG:--all}
  export WINEDLLOVERRIDES="mscoree,mshtml="
  # Without the generated ja_JP.UTF-8 locale Wine silently uses code page 1252.
  export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
  unset LANGUAGE
  local conf
  conf=$(dirname "$1")/fonts.conf
  [[ -f $conf ]] || conf=$(dirname "$(dirname "$(dirname "$1")")")/fonts.conf
  if [[ -f $conf ]]; then export FONTCONFIG_FILE=$conf; fi
}

# Runs a command with stdin closed, so Wine never reads the terminal.
wine_run() { "$@" </dev/null; }

# The Windows form of an absolute Unix path (drive Z: is the Unix root).
wine_path() {
  local p=$1
  [[ $p == /* ]] || { printf '%s' "$p"; return; }
  printf 'Z:%s' "${p//\//\\}"
}

# Converts a .reg file written in UTF-8 (with or without BOM, LF or CRLF) to
# the UTF-16LE form regedit reads without garbling Japanese names. A file that
# already is UTF-16 is copied unchanged.
wine_utf8_reg_to_utf16() {
  local in=$1 out=$2
  if [[ $(head -c 2 "$in" | od -An -tx1 | tr -d ' \n') == fffe ]]; then
    cp "$in" "$out"
    return
  fi
  { printf '\xff\xfe'
    sed -e '1s/^\xEF\xBB\xBF//' -e 's/\r$//' -e 's/$/\r/' "$in" | iconv -f UTF-8 -t UTF-16LE
  } >"$out"
}

# Copies the template prefix TEMPLATE/prefix to RUN_DIR/prefix: hard links for
# the files Wine only reads (DLLs, programs, fonts, code page tables) and real
# copies of everything else, so a run never changes the template. RUN_DIR must
# be on the template's file system (TEMPLATE/runs/...) for the hard links.
wine_private_copy() {
  local template=$1 run=$2
  if ! cp -al "$template/prefix" "$run/prefix" 2>/dev/null; then
    rm -rf "$run/prefix"
    cp -a "$template/prefix" "$run/prefix"
    return
  fi
  find "$run/prefix" -type f -links +1 \
      ! -iname '*.dll' ! -iname '*.exe' ! -iname '*.drv' ! -iname '*.sys' \
      ! -iname '*.nls' ! -iname '*.ttf' ! -iname '*.ttc' ! -iname '*.fon' \
      ! -iname '*.acm' ! -iname '*.ocx' ! -iname '*.cpl' ! -iname '*.tlb' \
      ! -iname '*.ds' ! -iname '*.msstyles' -print0 |
    while IFS= read -r -d '' f; do
      cp -p "$f" "$f.tmp$$" && mv -f "$f.tmp$$" "$f"
    done
}

# Pids of the processes started with WINEPREFIX=PREFIX in their environment
# (never this shell or its helpers).
wine_pids_of_prefix() {
  local prefix=$1 f pid
  { env -u WINEPREFIX grep -lzxF "WINEPREFIX=$prefix" /proc/[0-9]*/environ 2>/dev/null || true; } |
    while IFS= read -r f; do
      pid=${f#/proc/}; pid=${pid%/environ}
      if [[ $pid != "$$" && $pid != "${BASHPID:-}" ]]; then echo "$pid"; fi
    done
}

# Removes the socket folder Wine made for PREFIX's server under /tmp.
wine_remove_server_dir() {
  local prefix=$1 name dev ino
  [[ -f $prefix/wineserver ]] || return 0
  name=$(<"$prefix/wineserver")
  [[ $name =~ ^wine-[A-Za-z0-9]+$ ]] || return 0
  dev=$(stat -c %D "$prefix") || return 0
  ino=$(printf '%x' "$(stat -c %i "$prefix")") || return 0
  # The folder above is shared by every copy of one template: it stays.
  rm -rf "/tmp/$name/server-$dev-$ino"
}

# Ends every process of PREFIX: the wineserver politely, then everything that
# still carries the prefix in its environment (a service still starting can
# outlive its server and hold the caller's output pipe open). SERVER_PID is the
# pid of a wineserver started with -f, or empty.
wine_cleanup_prefix() {
  local prefix=$1 server=${2:-} pids i
  if [[ -d $prefix ]]; then
    WINEPREFIX=$prefix timeout 10 wineserver -k </dev/null >/dev/null 2>&1 || true
  fi
  if [[ -n $server ]]; then
    kill "$server" 2>/dev/null || true
  fi
  for i in 1 2 3 4 5 6 7 8 9 10; do
    pids=$(wine_pids_of_prefix "$prefix")
    [[ -z $pids ]] && break
    # shellcheck disable=SC2086
    kill -9 $pids 2>/dev/null || true
    sleep 0.1
  done
  if [[ -n $server ]]; then
    wait "$server" 2>/dev/null || true
  fi
  wine_remove_server_dir "$prefix"
}

# Prints each argument on its own line (NUL-separated), absolute Unix paths of
# existing files or folders turned into their Windows form, so Windows programs
# can open what they are given.
wine_program_args() {
  local a
  for a in "$@"; do
    if [[ $a == /* && -e $a ]]; then
      printf '%s\0' "$(wine_path "$a")"
    else
      printf '%s\0' "$a"
    fi
  done
}

# The test paths of the environment in the Windows form (Z:\...).
wine_export_test_paths() {
  local var
  for var in TAVOLIN_SHARED TAVOLIN_BUILD TAVOLIN_FULL_BOOKS TAVOLIN_BOOK_COPIES; do
    if [[ -n ${!var:-} && ${!var} == /* ]]; then
      export "$var=$(wine_path "${!var}")"
    fi
  done
}

# The registry section that maps the MS Japanese font names the viewer asks
# for to the IPA fonts (UTF-8 .reg text; convert with wine_utf8_reg_to_utf16).
wine_font_replacements_reg() {
  cat <<'REG'
[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"ＭＳ ゴシック"="IPAGothic"
"ＭＳ Ｐゴシック"="IPAPGothic"
"ＭＳ 明朝"="IPAMincho"
"ＭＳ Ｐ明朝"="IPAPMincho"
"MS Gothic"="IPAGothic"
"MS PGothic"="IPAPGothic"
"MS Mincho"="IPAMincho"
"MS PMincho"="IPAPMincho"
"MS UI Gothic"="IPAPGothic"
REG
}
