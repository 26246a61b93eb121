#!/bin/bash
# paginor-batch edit side by side with the usual tools, on one big plain text made of the corpus
# books: the times include starting the program and decoding and encoding the file.
#   bench/compare_edit_tools.sh [BUILD_DIR] [MEGABYTES]
# Each command runs three times; the best wall-clock time counts.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build-edit}
megabytes=${2:-50}
batch=$build/src/paginor-batch
books=$here/../tests/fixtures/corpus/texts

[ -x "$batch" ] || { echo "paginor-batch non trovato in $build/src" >&2; exit 2; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
input=$scratch/libro.txt
: > "$input"
# Whole UTF-8 books only, so the file stays valid UTF-8 and is read as such.
while [ "$(stat -c %s "$input")" -lt $((megabytes * 1000000)) ]; do
    cat "$books/promessi_sposi.txt" "$books/divina_commedia.txt" \
        "$books/aquile_della_steppa.txt" >> "$input"
done

# Best of three wall-clock times, in seconds, of a command whose output is thrown away.
best() {
    local best_time="" t
    for _ in 1 2 3; do
        local start end
        start=$(date +%s.%N)
        "$@" > /dev/null
        end=$(date +%s.%N)
        t=$(echo "$end - $start" | bc)
        if [ -z "$best_time" ] || [ "$(echo "$t < $best_time" | bc)" = 1 ]; then
            best_time=$t
        fi
    done
    echo "$best_time"
}

printf 'File: %s MB (%s byte)\n\n' "$megabytes" "$(stat -c %s "$input")"
printf '%-34s %9s   %-34s %9s %7s\n' "paginor-batch" "s" "strumento" "s" "volte"
compare() {
    local item=$1 label=$2
    shift 2
    local ours theirs
    ours=$(best "$batch" edit "$item" "$input")
    theirs=$(best "$@")
    printf '%-34s %9.3f   %-34s %9.3f %7.2f\n' "edit $item" "$ours" "$label" "$theirs" \
        "$(echo "$ours / $theirs" | bc -l)"
}
compare 2 "tr -d '\\r\\n'" sh -c "tr -d '\\r\\n' < '$input'"
compare 4 "tr -s ' '" sh -c "tr -s ' ' < '$input'"
compare 9 "awk '{print toupper(\$0)}'" awk '{print toupper($0)}' "$input"
