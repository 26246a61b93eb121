#!/bin/sh
# Times LibreOffice on the same 5 MB RTF that bench_rtf reads and writes, in the same run.
# Usage: compare_with_libreoffice.sh BUILD_DIR   (the build holding bench/rtf/bench_rtf)
# Needs soffice (libreoffice-writer-nogui); not part of any build or test.
set -eu
build=${1:?usage: $0 BUILD_DIR}
bench=$(find "$build" -name bench_rtf -type f -perm -u+x | head -n 1)
[ -n "$bench" ] || { echo "bench_rtf not found under $build" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

PAGINOR_RTF_BENCH_SAVE="$work/bench.rtf" QT_QPA_PLATFORM=offscreen "$bench"

profile="file://$work/profile"
# The first start of a fresh profile is slow; do it once before timing.
soffice -env:UserInstallation="$profile" --headless --convert-to txt --outdir "$work/warm" \
    "$work/bench.rtf" >/dev/null 2>&1
for target in "txt:Text (encoded):UTF8" rtf; do
    start=$(date +%s.%N)
    soffice -env:UserInstallation="$profile" --headless --convert-to "$target" \
        --outdir "$work/out" "$work/bench.rtf" >/dev/null 2>&1
    end=$(date +%s.%N)
    printf 'LibreOffice --convert-to %-22s %.2f s (whole process)\n' "$target" \
        "$(echo "$end - $start" | bc)"
done
