#!/bin/bash
# The novel of the corpus as a book in PDF: paginor-batch pdf (laid out as the book window lays it
# out, one page per A5 sheet, or with SHEET a4-pair two facing pages per A4 sheet) and
# LibreOffice's PDF of the same text, side by side. Each whole process is timed RUNS times, the
# two taking turns; the median wall time and the median CPU time (user + system, the processes it
# waited for included) are printed, and the ratio of the CPU times. Medians of runs in turn rather
# than the best runs, so that a machine busy with other work shows in neither side alone.
# Usage: compare_pdf.sh BUILD_DIR [TEXT] [RUNS] [SHEET]
# Needs soffice (libreoffice-writer-nogui) for the comparison; not part of any build or test.
set -eu
build=${1:?usage: $0 BUILD_DIR [TEXT] [RUNS] [SHEET]}
here=$(cd "$(dirname "$0")" && pwd)
text=${2:-$here/../tests/fixtures/corpus/texts/promessi_sposi.txt}
runs=${3:-5}
sheet=${4:-a5}
batch=$(find "$build" -name paginor-batch -type f -perm -u+x | head -n 1)
[ -n "$batch" ] || { echo "paginor-batch not found under $build" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$text" "$work/book.txt"
# Settings of a fresh start: the book font "arial" 9 bold, 25 lines a page.
export XDG_CONFIG_HOME="$work/config"

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
# Runs a command once; appends its wall time to the file $1.wall and its CPU time to $1.cpu.
timed() {
    local name=$1 real user sys
    shift
    read -r real user sys < <({ TIMEFORMAT='%R %U %S'; time "$@" >/dev/null 2>&1; } 2>&1)
    echo "$real" >>"$work/$name.wall"
    echo "$user + $sys" | bc >>"$work/$name.cpu"
}

lo=false
if command -v soffice >/dev/null; then
    lo=true
    profile="file://$work/profile"
    # The first start of a fresh profile is slow; do it once before timing.
    soffice -env:UserInstallation="$profile" --headless --convert-to pdf --outdir "$work/warm" \
        "$here/../README.md" >/dev/null 2>&1 || true
fi
for _ in $(seq "$runs"); do
    timed paginor "$batch" pdf --sheet "$sheet" "$work/book.txt" "$work/book.pdf"
    if $lo; then
        timed lo soffice -env:UserInstallation="$profile" --headless --convert-to pdf \
            --outdir "$work/lo" "$work/book.txt"
    fi
done

pwall=$(median <"$work/paginor.wall")
pcpu=$(median <"$work/paginor.cpu")
pages=$(pdfinfo "$work/book.pdf" 2>/dev/null | sed -n 's/^Pages: *//p')
printf 'paginor-batch pdf (%s)%*s wall %6.2f s  cpu %6.2f s  %s sheets\n' "$sheet" \
    $((8 - ${#sheet})) '' "$pwall" "$pcpu" "${pages:-?}"
if $lo; then
    lwall=$(median <"$work/lo.wall")
    lcpu=$(median <"$work/lo.cpu")
    lpages=$(pdfinfo "$work/lo/book.pdf" 2>/dev/null | sed -n 's/^Pages: *//p')
    printf 'soffice --convert-to pdf     wall %6.2f s  cpu %6.2f s  %s pages\n' "$lwall" "$lcpu" \
        "${lpages:-?}"
    printf 'LibreOffice / paginor: %.1f times the CPU, %.1f times the wall time\n' \
        "$(echo "$lcpu / $pcpu" | bc -l)" "$(echo "$lwall / $pwall" | bc -l)"
else
    echo 'soffice not found: LibreOffice skipped'
fi
