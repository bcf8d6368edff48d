#!/bin/bash
# Makes the template Wine prefix that every Windows test run copies:
#   scripts/wine-prefix.sh TEMPLATE_DIR
# TEMPLATE_DIR/prefix is a 32-bit prefix set up for headless, repeatable runs
# (no crash dialog, a 1024x768 virtual desktop, the IPA fonts standing in for
# the MS Japanese fonts, Wine's own fonts installed, user folders not linked
# to $HOME). Returns at once when TEMPLATE_DIR/.ready names the installed Wine
# version; parallel callers wait for each other on TEMPLATE_DIR.lock.
set -euo pipefail

dir=${1:?usage: wine-prefix.sh TEMPLATE_DIR}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# A template is remade when Wine or this recipe changes.
version="$(wine --version 2>/dev/null) $(cat "$here/wine-prefix.sh" | sha256sum | cut -c1-16)"

# Run folders of runs that were killed outright (no clean-up) and are old.
if [[ -d $dir/runs ]]; then
  find "$dir/runs" -mindepth 1 -maxdepth 1 -type d -mmin +180 -exec rm -rf {} + 2>/dev/null || true
fi
[[ -f $dir/.ready && $(<"$dir/.ready") == "$version" ]] && exit 0

exec 9>"$dir.lock"
flock 9
[[ -f $dir/.ready && $(<"$dir/.ready") == "$version" ]] && exit 0

# shellcheck source=wine-lib.sh
source "$here/wine-lib.sh"

start=$SECONDS
prefix=$dir/prefix
# runs/ stays: runs of an older template may still be going.
rm -rf "$prefix" "$dir/.ready"
mkdir -p "$prefix" "$dir/runs" "$dir/home"
wine_env_for "$prefix" "$dir/home"
unset DISPLAY

cleanup() { wine_cleanup_prefix "$prefix" ""; }
trap cleanup EXIT

echo "wine-prefix: creating $prefix ($version)" >&2
wine_run wineboot -i >/dev/null 2>&1 || { echo "wine-prefix: wineboot failed" >&2; exit 1; }
wine_run wineserver -w

# Settings for headless tests. regedit wants UTF-16 to keep the Japanese names.
reg=$dir/template.reg
cat >"$reg.utf8" <<'REG'
Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software\Wine\Explorer]
"Desktop"="Default"

[HKEY_CURRENT_USER\Software\Wine\Explorer\Desktops]
"Default"="1024x768"

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000

[HKEY_CURRENT_USER\Software\Wine\Drivers]
"Audio"="alsa"

REG
wine_font_replacements_reg >>"$reg.utf8"
wine_utf8_reg_to_utf16 "$reg.utf8" "$reg"
wine_run regedit /S "$(wine_path "$reg")"
wine_run wineserver -w

# Debian's Wine does not load the fonts of fonts-wine from where the package
# puts them; in the prefix's Fonts folder it does (caption buttons, Tahoma).
if [[ -d /usr/share/wine/fonts ]]; then
  cp -f /usr/share/wine/fonts/* "$prefix/drive_c/windows/Fonts/"
fi

# Nothing a test does may land in the real home folder.
find "$prefix/drive_c/users" -maxdepth 2 -type l -print0 |
  while IFS= read -r -d '' link; do rm -f "$link" && mkdir -p "$link"; done

# The same fonts on every machine: only the IPA fonts for fontconfig.
cat >"$dir/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/opentype/ipafont-gothic</dir>
  <dir>/usr/share/fonts/opentype/ipafont-mincho</dir>
  <cachedir>$dir/fontconfig-cache</cachedir>
</fontconfig>
CONF
# Fill the font cache once, rather than in every run at the same time.
if command -v fc-cache >/dev/null 2>&1; then
  FONTCONFIG_FILE=$dir/fonts.conf fc-cache >/dev/null 2>&1 || true
fi

wine_run wineserver -k 2>/dev/null || true
trap - EXIT
cleanup
echo "$version" >"$dir/.ready"
echo "wine-prefix: ready in $((SECONDS - start)) s" >&2
