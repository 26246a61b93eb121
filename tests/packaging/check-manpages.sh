#!/usr/bin/env bash
# The manual pages as man shows them: no warning from the formatter, and every option and command
# that the programs' own usage names is described, with the exit statuses and the files used.
# Usage: check-manpages.sh MAN_DIR PAGINOR PAGINOR_BATCH
set -euo pipefail
man_dir=$1
paginor=$2
batch=$3
bad=0
fail() {
    echo "$*" >&2
    bad=1
}

# The page as a reader sees it, on one long line per paragraph so that no option is cut.
render() {
    local warnings
    warnings=$(MANWIDTH=250 man --warnings=w -E UTF-8 -l "$1" 2>&1 >/dev/null) || true
    [ -z "$warnings" ] || fail "$1: $warnings"
    MANWIDTH=250 man -E UTF-8 -l "$1" 2>/dev/null
}

# The options a usage text names: words that start with - (Qt's -platform included).
options_of() { grep -oE -- '(^|[][ ,|(])--?[a-z][a-z-]*' | sed 's/^[][ ,|(]//' | sort -u; }

# Each word of the standard input must stand in the page as a word of its own.
described() {
    local page=$1 text=$2 what=$3 word
    while read -r word; do
        [ -n "$word" ] || continue
        grep -qE -- "(^|[^[:alnum:]-])${word}([^[:alnum:]-]|$)" <<<"$text" ||
            fail "$page does not describe $what $word"
    done
}

# The sections every page has, and the files it says the program uses.
has_sections() {
    local page=$1 text=$2 section
    for section in NOME SINTASSI DESCRIZIONE 'STATO DI USCITA' FILE 'VEDERE ANCHE'; do
        grep -qx "$section" <<<"$text" || fail "$page has no section $section"
    done
}

page=$man_dir/paginor.1.gz
text=$(render "$page")
has_sections "$page" "$text"
"$paginor" --help | options_of | described "$page" "$text" "the option"
for file in Paginor.ini paginor.qch; do
    grep -q "$file" <<<"$text" || fail "$page does not name the file $file"
done
[[ $text == *"Paginor $("$paginor" --version | sed 's/^paginor //')"* ]] ||
    fail "$page does not give the version $("$paginor" --version)"

page=$man_dir/paginor-batch.1.gz
text=$(render "$page")
has_sections "$page" "$text"
usage=$("$batch" --help)
options_of <<<"$usage" | described "$page" "$text" "the option"
# The commands are the words that open the lines of the usage's list of commands.
commands=$(sed -n '/^Comandi:/,/^$/s/^  \([a-z][a-z-]*\).*/\1/p' <<<"$usage")
[ -n "$commands" ] || fail "paginor-batch --help lists no command"
for command in $commands; do
    # Each command has a subsection of its own that opens with its name.
    grep -qE "^   $command( |$)" <<<"$text" || fail "$page has no subsection for $command"
    if ! command_usage=$("$batch" "$command" --help 2>&1); then
        fail "paginor-batch $command --help fails: $command_usage"
        continue
    fi
    options_of <<<"$command_usage" | described "$page" "$text" "the option of $command"
done
# Every exit status the usage lists (0, 1 and 2 at least) is explained.
codes=$(sed -n "/^Stato d'uscita:/,/^\$/s/^ *\([0-9]\+\) .*/\1/p" <<<"$usage")
status=$(sed -n '/^STATO DI USCITA$/,/^[A-Z]/p' <<<"$text")
for code in $(printf '%s\n' 0 1 2 $codes | sort -u); do
    grep -qE "^ +$code +[[:alpha:]]" <<<"$status" || fail "$page does not explain exit status $code"
done
grep -q Paginor.ini <<<"$text" || fail "$page does not name the file Paginor.ini"
exit $bad
