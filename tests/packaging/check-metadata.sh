#!/usr/bin/env bash
# The desktop entry and the AppStream metadata as a desktop and a software centre read them: both
# pass their validators, the entry offers Paginor for the documents it opens, and the metadata
# names that entry and pictures that exist.
# Usage: check-metadata.sh ASSETS_DIR METAINFO HOMEPAGE
set -euo pipefail
assets=$1
metainfo=$2
homepage=$3
desktop=$assets/paginor.desktop
bad=0
fail() {
    echo "$*" >&2
    bad=1
}

# Warnings and hints count too: a file manager may ignore an entry the validator only warns of.
if ! out=$(desktop-file-validate "$desktop" 2>&1) || [ -n "$out" ]; then
    fail "desktop-file-validate $desktop: $out"
fi
if ! out=$(appstreamcli validate --no-net "$metainfo" 2>&1); then
    fail "appstreamcli validate $metainfo: $out"
fi

# The value of KEY in the entry's [Desktop Entry] group.
entry() { sed -n '/^\[Desktop Entry\]/,/^\[/{s/^'"$1"'=//p}' "$desktop"; }
# A file manager offers "Open with" for each of these, and passes the file to the Exec line.
for type in text/plain text/rtf application/rtf application/epub+zip; do
    [[ ";$(entry MimeType)" == *";$type;"* ]] || fail "MimeType does not hold $type"
done
for category in Utility TextEditor; do
    [[ ";$(entry Categories)" == *";$category;"* ]] || fail "Categories does not hold $category"
done
exec_line=$(entry Exec)
[[ $exec_line =~ ^paginor\ (.*\ )?%[fF]$ ]] || fail "Exec does not give paginor the file: $exec_line"
[ "$(entry Icon)" = paginor ] && [ -f "$assets/pictures/paginor.svg" ] ||
    fail "the icon paginor is not installed from pictures/paginor.svg"

[ -f "$metainfo" ] || exit 1
# A software centre offers Paginor for the same documents as the desktop.
for type in $(entry MimeType | tr ';' ' '); do
    grep -q "<mediatype>$type</mediatype>" "$metainfo" || fail "the metadata does not provide $type"
done
# The metadata launches the installed entry, and its pictures are the ones kept in assets/.
launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$metainfo")
[ "$launchable" = paginor.desktop ] || fail "the metadata launches '$launchable'"
images=$(sed -n 's:.*<image>\(.*\)</image>.*:\1:p' "$metainfo")
[ -n "$images" ] || fail "the metadata shows no screenshot"
for url in $images; do
    [[ $url == "$homepage"* ]] || fail "screenshot $url is not served below $homepage"
    [ -f "$assets/${url#"$homepage"}" ] || fail "screenshot $url is not in $assets/"
done
captions=$(grep -c '<caption>' "$metainfo" || true)
[ "$captions" -eq "$(echo "$images" | wc -w)" ] || fail "a screenshot has no caption"
exit $bad
