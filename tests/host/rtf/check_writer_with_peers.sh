#!/bin/sh
# Do other programs read what our writer writes? For each RTF of the test corpus: read it,
# write it with writeRtf, and have LibreOffice, pandoc and unrtf turn that into plain text;
# their words must be ours. Not part of CTest: it needs the peers installed
# (libreoffice-writer-nogui, pandoc, unrtf).
# Usage: check_writer_with_peers.sh BUILD_DIR   (the build holding rtf_convert)
set -eu
build=${1:?usage: $0 BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
corpus="$here/../../fixtures/corpus/rtf"
convert=$(find "$build" -name rtf_convert -type f -perm -u+x | head -n 1)
[ -n "$convert" ] || { echo "rtf_convert not found under $build" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/ours" "$work/lo" "$work/pandoc" "$work/unrtf"

for f in "$corpus"/*.rtf; do
    name=$(basename "$f" .rtf)
    QT_QPA_PLATFORM=offscreen "$convert" "$f" "$work/ours/$name.rtf" "$work/ours/$name.txt"
done

if command -v soffice >/dev/null; then
    soffice -env:UserInstallation="file://$work/profile" --headless \
        --convert-to "txt:Text (encoded):UTF8" --outdir "$work/lo" "$work"/ours/*.rtf \
        >/dev/null 2>&1 || true
fi
for f in "$work"/ours/*.rtf; do
    name=$(basename "$f" .rtf)
    if command -v pandoc >/dev/null; then
        pandoc -f rtf -t plain --wrap=none "$f" -o "$work/pandoc/$name.txt" 2>/dev/null || true
    fi
    if command -v unrtf >/dev/null; then
        # Its text output knows Latin-1 only; its HTML has every character. It saves the
        # pictures it meets in the current folder.
        (cd "$work/unrtf" && unrtf --quiet --html "$f" >"$name.html" 2>/dev/null) || true
    fi
done

python3 - "$work" <<'PY'
import html, os, re, sys, unicodedata
work = sys.argv[1]
# What a peer writes for a picture or a strike-out, not text of the document.
NOT_TEXT = {'pandoc': [(re.compile(r'\[image\]'), ' '), (re.compile('~~'), '')]}
def words(path, peer=None):
    with open(path, 'rb') as f:
        data = f.read()
    try:
        text = data.decode('utf-8')
    except UnicodeDecodeError:
        text = data.decode('cp1252', errors='replace')
    if path.endswith('.html'):
        text = re.sub(r'<!--.*?-->', ' ', text, flags=re.S)
        text = re.sub(r'<head>.*?</head>', ' ', text, flags=re.S)
        text = re.sub(r'<(?:br|/?p|/?div|hr|/?t[rd]|/?table|/?li|/?body)\b[^>]*>', '\n', text)
        text = html.unescape(re.sub(r'<[^>]*>', '', text))
        # unrtf gives the halves of a surrogate pair as two entities.
        text = text.encode('utf-16', 'surrogatepass').decode('utf-16')
    if peer in NOT_TEXT:
        for pattern, replacement in NOT_TEXT[peer]:
            text = pattern.sub(replacement, text)
    text = text.replace('\ufeff', '').replace('\ufffc', '')
    text = ''.join(' ' if unicodedata.category(c) in ('Zs', 'Cc', 'Zl', 'Zp') else c
                   for c in text)
    return text.split()
names = sorted(n[:-4] for n in os.listdir(os.path.join(work, 'ours')) if n.endswith('.txt'))
failures = 0
for peer in ('lo', 'pandoc', 'unrtf'):
    same, differ, missing = 0, [], []
    for name in names:
        path = os.path.join(work, peer, name + ('.html' if peer == 'unrtf' else '.txt'))
        if not os.path.exists(path):
            missing.append(name)
            continue
        ours, theirs = words(os.path.join(work, 'ours', name + '.txt')), words(path, peer)
        if ours == theirs:
            same += 1
        else:
            i = next((k for k, (a, b) in enumerate(zip(ours, theirs)) if a != b),
                     min(len(ours), len(theirs)))
            differ.append((name, i, ours[i:i + 4], theirs[i:i + 4], len(ours), len(theirs)))
    print(f'{peer}: {same} same, {len(differ)} differ, {len(missing)} not converted')
    for name, i, a, b, la, lb in differ:
        print(f'  {name}: word {i}: ours {a} theirs {b} ({la} / {lb} words)')
    for name in missing:
        print(f'  {name}: no output')
    failures += len(differ) + len(missing)
sys.exit(1 if failures else 0)
PY
