#!/usr/bin/env bash
# Fails when a built or installed program has an empty entry in its run path: the loader reads an
# empty entry as the current folder, so a library lying where the program is started would be
# loaded in place of the system's.
# Usage: runpaths.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

for program in paginor paginor-batch; do
    if [ ! -x "$prefix/bin/$program" ]; then
        echo "$program was not installed from $build" >&2
        exit 1
    fi
done

bad=0
while IFS= read -r -d '' file; do
    head -c 4 "$file" | grep -q 'ELF' || continue
    paths=$(readelf -d "$file" | sed -n 's/.*(\(RPATH\|RUNPATH\)).*\[\(.*\)\]$/\2/p')
    [ -n "$paths" ] || continue
    if [[ ":$paths:" == *::* ]]; then
        echo "empty entry in the run path of $file: [$paths]" >&2
        bad=1
    fi
done < <(find "$build" "$prefix" -path '*/CMakeFiles' -prune -o -type f -perm -u+x -print0)
exit $bad
