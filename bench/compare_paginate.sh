#!/bin/sh
# Lays the novel of the corpus out as a book with paginor-batch, and times in the same run two
# paginating engines on the same text: LibreOffice converting it to PDF and enscript.
# Usage: compare_paginate.sh BUILD_DIR [TEXT]
# Needs soffice (libreoffice-writer-nogui) and enscript; not part of any build or test.
set -eu
build=${1:?usage: $0 BUILD_DIR [TEXT]}
here=$(cd "$(dirname "$0")" && pwd)
text=${2:-$here/../tests/fixtures/corpus/texts/promessi_sposi.txt}
batch=$(find "$build" -name paginor-batch -type f -perm -u+x | head -n 1)
[ -n "$batch" ] || { echo "paginor-batch not found under $build" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$text" "$work/book.txt"

now() { date +%s.%N; }
elapsed() { echo "$2 - $1" | bc; }

# Settings of a fresh start: the book font "arial" 9 bold, 25 lines a page.
export XDG_CONFIG_HOME="$work/config"

start=$(now)
"$batch" paginate --time "$work/book.txt" > "$work/pages.json"
end=$(now)
paginor=$(elapsed "$start" "$end")
pages=$(sed -n 's/.*"pageCount":\([0-9]*\).*/\1/p' "$work/pages.json")
inner=$(sed -n 's/.*"seconds":\([0-9.e-]*\).*/\1/p' "$work/pages.json")
printf 'paginor-batch paginate        %6.2f s (whole process; layout %.3f s), %s pages\n' \
    "$paginor" "$inner" "$pages"

if command -v soffice >/dev/null; then
    profile="file://$work/profile"
    # The first start of a fresh profile is slow; do it once before timing.
    soffice -env:UserInstallation="$profile" --headless --convert-to pdf --outdir "$work/warm" \
        "$here/../README.md" >/dev/null 2>&1 || true
    start=$(now)
    soffice -env:UserInstallation="$profile" --headless --convert-to pdf --outdir "$work/out" \
        "$work/book.txt" >/dev/null 2>&1
    end=$(now)
    lo=$(elapsed "$start" "$end")
    printf 'soffice --convert-to pdf      %6.2f s (whole process)   ratio %.2f\n' "$lo" \
        "$(echo "$lo / $paginor" | bc -l)"
else
    echo 'soffice not found: LibreOffice skipped'
fi

if command -v enscript >/dev/null; then
    start=$(now)
    enscript -q -p /dev/null "$work/book.txt" 2>/dev/null || true
    end=$(now)
    en=$(elapsed "$start" "$end")
    printf 'enscript -p /dev/null         %6.2f s (whole process)   ratio %.2f\n' "$en" \
        "$(echo "$en / $paginor" | bc -l)"
else
    echo 'enscript not found: enscript skipped'
fi
