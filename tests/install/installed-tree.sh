#!/usr/bin/env bash
# installed-tree.sh BUILD_DIR MAKEDECK SOURCE_DIR: installs the build under a fresh prefix and checks what a
# desktop gets from it: the program, its desktop entry, icons, file types, software centre entry
# and notices, each valid and pointing at the others (the software centre's screenshots at images the
# checkout holds); then runs the installed program's verify and
# its help in German, and holds the manual page to the options the help lists.
set -euo pipefail
build=$1
makedeck=$2
source=$3
id=example.korlami.KorlamiPDFpresenter
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
share=$prefix/share
desktop=$share/applications/$id.desktop
metainfo=$share/metainfo/$id.metainfo.xml
mime=$share/mime/packages/$id.xml

[ -x "$prefix/bin/KorlamiPDFpresenter" ] || fail "no executable in bin/"
# The PDF engine runs as a program of its own, which the program finds beside itself.
[ -x "$prefix/libexec/korlamipdfpresenter/korlami-pdf-engine" ] || fail "no PDF engine in libexec/"
[ -x "$prefix/libexec/korlamipdfpresenter/korlami-ink-writer" ] || fail "no ink writer in libexec/"
for f in "$desktop" "$metainfo" "$mime" "$share/korlamipdfpresenter/THIRD-PARTY-NOTICES.txt"; do
  [ -s "$f" ] || fail "missing $f"
done

desktop-file-validate "$desktop" || fail "desktop entry does not validate"
appstreamcli validate --no-net --no-color "$metainfo" >"$work/appstream.log" 2>&1 ||
  { cat "$work/appstream.log" >&2; fail "metainfo does not validate"; }

# The entry starts what was installed and shows an icon that exists at every usual size.
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
[ -x "$prefix/bin/${exec_line%% *}" ] || fail "Exec= names no installed program: $exec_line"
icon=$(sed -n 's/^Icon=//p' "$desktop")
for side in 16 22 24 32 48 64 128 256 512; do
  png=$share/icons/hicolor/${side}x${side}/apps/$icon.png
  [ -f "$png" ] || fail "no ${side}px icon $icon"
  [ "$(identify -format '%wx%h' "$png")" = "${side}x${side}" ] || fail "$png is not ${side}x${side}"
done
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  fail "metainfo does not launch the desktop entry"
# Each screenshot is one of the checkout's images, of the size the metainfo gives for it.
images=$(grep -o '<image [^<]*</image>' "$metainfo" || true)
[ "$(echo "$images" | grep -c .)" -ge 2 ] || fail "metainfo has fewer than two screenshots"
while read -r image; do
  size=$(echo "$image" | sed -E 's/.*width="([0-9]+)" height="([0-9]+)".*/\1x\2/')
  url=$(echo "$image" | sed -E 's/.*>(.*)<\/image>/\1/')
  [[ $url == https://* ]] || fail "screenshot $url is not an https address"
  png=$source/packaging/screenshots/$(basename "$url")
  [ -f "$png" ] || fail "screenshot $(basename "$url") is not in packaging/screenshots"
  [ "$(identify -format '%wx%h' "$png")" = "$size" ] || fail "$png is not $size"
done <<<"$images"

# Every type the entry opens is a known one: PDF, or one the installed description declares.
mimes=$(sed -n 's/^MimeType=//p' "$desktop" | tr ';' '\n' | sed '/^$/d')
echo "$mimes" | grep -qx application/pdf || fail "the entry does not open PDFs"
cp -r "$share/mime" "$work/mime"
XDG_DATA_DIRS=$work update-mime-database "$work/mime" 2>"$work/mime.log" || { cat "$work/mime.log" >&2; fail "update-mime-database"; }
[ ! -s "$work/mime.log" ] || { cat "$work/mime.log" >&2; fail "update-mime-database warns"; }
for type in $mimes; do
  [ "$type" = application/pdf ] && continue
  [ -f "$work/mime/$type.xml" ] || fail "$type is opened by the entry but not declared"
done
for type in application/x-korlami-playlist application/x-korlami-package; do
  echo "$mimes" | grep -qx "$type" || fail "the entry does not open $type"
  # Its own icon, at every size the program's icon has.
  type_icon=$(sed -n "/<mime-type type=\"${type//\//\\/}\"/,/<\/mime-type>/s/.*<icon name=\"\([^\"]*\)\".*/\1/p" "$mime")
  [ -n "$type_icon" ] && [ "$type_icon" != "$icon" ] || fail "$type has no icon of its own: '$type_icon'"
  for side in 16 22 24 32 48 64 128 256 512; do
    png=$share/icons/hicolor/${side}x${side}/mimetypes/$type_icon.png
    [ -f "$png" ] || fail "no ${side}px icon $type_icon"
    [ "$(identify -format '%wx%h' "$png")" = "${side}x${side}" ] || fail "$png is not ${side}x${side}"
  done
done

# The installed program runs on its own, with a home of its own.
home=$work/home
mkdir -p "$home/runtime"
chmod 700 "$home/runtime"
QT_QPA_PLATFORM=offscreen "$makedeck" "$work/deck.pdf" >/dev/null
status=0
env HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
  XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/runtime" QT_QPA_PLATFORM=offscreen \
  "$prefix/bin/KorlamiPDFpresenter" --verify="$work/deck.pdf" >"$work/verify.log" 2>&1 || status=$?
[ "$status" -eq 0 ] || { cat "$work/verify.log" >&2; fail "installed verify run ended with $status"; }

# It speaks the user's language from its first line on, Qt's own texts included.
env HOME="$home" XDG_RUNTIME_DIR="$home/runtime" QT_QPA_PLATFORM=offscreen LANGUAGE=de LANG=de_DE.UTF-8 \
  "$prefix/bin/KorlamiPDFpresenter" --help >"$work/help.txt" 2>&1 || fail "--help in German"
grep -q 'Präsentationssystem' "$work/help.txt" || { cat "$work/help.txt" >&2; fail "no German catalogue"; }
grep -q '^Optionen:' "$work/help.txt" || { cat "$work/help.txt" >&2; fail "no German Qt catalogue"; }

# The manual page documents every option the help lists, and the package's documents are there.
page=$share/man/man1/KorlamiPDFpresenter.1.gz
[ -s "$page" ] || fail "no manual page"
text=$(zcat "$page" | sed 's/\\-/-/g')
options=$(grep -oE '(^|[ ,])--?[a-z][a-z-]*' "$work/help.txt" | sed 's/^[ ,]*//' | sort -u)
[ -n "$options" ] || { cat "$work/help.txt" >&2; fail "no options in the help"; }
for option in $options; do
  grep -qE -- "(^|[^a-z-])$option([^a-z-]|\$)" <<<"$text" || fail "the manual page does not document $option"
done
for f in copyright changelog.gz; do
  [ -s "$share/doc/korlamipdfpresenter/$f" ] || fail "no $f in the package's documents"
done
echo "installed tree OK"
