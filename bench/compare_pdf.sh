#!/bin/bash
# The novel of the corpus as a book in PDF: paginor-batch pdf (laid out as the book window lays it
# out, one page per A5 sheet) and LibreOffice's PDF of the same text, side by side. Each whole
# process is timed RUNS times; the median wall time and the median CPU time (user + system, the
# processes it waited for included) are printed, and the ratio of the CPU times. Medians rather than
# the best runs, so that a machine busy with other work shows in neither side alone.
# Usage: compare_pdf.sh BUILD_DIR [TEXT] [RUNS]
# Needs soffice (libreoffice-writer-nogui) for the comparison; not part of any build or test.
set -eu
build=${1:?usage: $0 BUILD_DIR [TEXT] [RUNS]}
here=$(cd "$(dirname "$0")" && pwd)
text=${2:-$here/../tests/fixtures/corpus/texts/promessi_sposi.txt}
runs=${3:-5}
batch=$(find "$build" -name paginor-batch -type f -perm -u+x | head -n 1)
[ -n "$batch" ] || { echo "paginor-batch not found under $build" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$text" "$work/book.txt"
# Settings of a fresh start: the book font "arial" 9 bold, 25 lines a page.
export XDG_CONFIG_HOME="$work/config"

# Runs the command RUNS times and prints "median-wall median-cpu" in seconds.
median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
timed() {
    local real user sys walls="" cpus=""
    for _ in $(seq "$runs"); do
        read -r real user sys < <({ TIMEFORMAT='%R %U %S'; time "$@" >/dev/null 2>&1; } 2>&1)
        walls+="$real"$'\n'
        cpus+="$(echo "$user + $sys" | bc)"$'\n'
    done
    echo "$(printf '%s' "$walls" | median) $(printf '%s' "$cpus" | median)"
}

read -r pwall pcpu < <(timed "$batch" pdf "$work/book.txt" "$work/book.pdf")
pages=$(pdfinfo "$work/book.pdf" 2>/dev/null | sed -n 's/^Pages: *//p')
printf 'paginor-batch pdf         wall %6.2f s  cpu %6.2f s  %s pages\n' "$pwall" "$pcpu" \
    "${pages:-?}"

if command -v soffice >/dev/null; then
    profile="file://$work/profile"
    # The first start of a fresh profile is slow; do it once before timing.
    soffice -env:UserInstallation="$profile" --headless --convert-to pdf --outdir "$work/warm" \
        "$here/../README.md" >/dev/null 2>&1 || true
    read -r lwall lcpu < <(timed soffice -env:UserInstallation="$profile" --headless \
        --convert-to pdf --outdir "$work/lo" "$work/book.txt")
    lpages=$(pdfinfo "$work/lo/book.pdf" 2>/dev/null | sed -n 's/^Pages: *//p')
    printf 'soffice --convert-to pdf  wall %6.2f s  cpu %6.2f s  %s pages\n' "$lwall" "$lcpu" \
        "${lpages:-?}"
    printf 'LibreOffice / paginor: %.1f times the CPU, %.1f times the wall time\n' \
        "$(echo "$lcpu / $pcpu" | bc -l)" "$(echo "$lwall / $pwall" | bc -l)"
else
    echo 'soffice not found: LibreOffice skipped'
fi
