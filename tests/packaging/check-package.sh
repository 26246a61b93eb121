#!/usr/bin/env bash
# The Debian package made with CPack from a built tree: it declares what it needs, installs the
# programs with their help, manual pages, metadata, desktop entry and icon under /usr and nothing
# elsewhere, and its programs carry no folder of the machine that built them and start.
# Usage: check-package.sh BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
build=$1
source=$2
version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bad=0
fail() {
    echo "$*" >&2
    bad=1
}

if ! cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    echo "cpack could not make the package" >&2
    exit 1
fi
debs=("$work"/out/paginor_"$version"-*_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    echo "cpack made no paginor_${version}-*.deb:" >&2
    ls "$work/out" >&2
    exit 1
fi
deb=${debs[0]}

# Declared: the libraries the programs link, and what Qt loads at run time.
depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6widgets6 libqt6help6 libqt6svg6 libc6 qt6-qpa-plugins libqt6sql6-sqlite; do
    [[ ", $depends," == *", $package"[\ ,]* ]] || fail "Depends does not name $package: $depends"
done
[ "$(dpkg-deb -f "$deb" Package)" = paginor ] || fail "the package is not named paginor"

# What it installs.
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's:^\./:/:' | grep -v '/$' | sort >"$work/files"
for file in /usr/bin/paginor /usr/bin/paginor-batch \
    /usr/share/paginor/paginor.qch \
    /usr/share/man/man1/paginor.1.gz /usr/share/man/man1/paginor-batch.1.gz \
    /usr/share/metainfo/it.paginor.paginor.metainfo.xml \
    /usr/share/applications/paginor.desktop \
    /usr/share/icons/hicolor/scalable/apps/paginor.svg; do
    grep -qxF "$file" "$work/files" || fail "the package does not install $file"
done
if grep -v '^/usr/' "$work/files" >"$work/outside"; then
    fail "the package installs outside /usr: $(cat "$work/outside")"
fi

root=$work/root
dpkg-deb -x "$deb" "$root"
# Qt keeps its string literals in UTF-16, so both forms are looked for.
for program in "$root"/usr/bin/*; do
    for encoding in s l; do
        if strings -a -e "$encoding" "$program" | grep -F -e "$source" -e "$build" >"$work/paths"; then
            fail "$program holds paths of the build machine: $(sort -u "$work/paths" | head -5)"
        fi
    done
done
for program in paginor paginor-batch; do
    answer=$(QT_QPA_PLATFORM=offscreen "$root/usr/bin/$program" --version 2>&1) || true
    [ "$answer" = "$program $version" ] || fail "installed $program --version says: $answer"
done
# The metadata, the desktop entry and the icon as installed agree with one another.
if ! appstreamcli validate-tree --no-net "$root" >"$work/tree.log" 2>&1; then
    cat "$work/tree.log" >&2
    fail "appstreamcli refuses the installed tree"
fi
exit $bad
