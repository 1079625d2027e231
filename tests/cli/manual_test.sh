#!/usr/bin/env bash
# The manual page renders without a warning and, like the bash completion,
# knows every command and option that `halvo --help` lists.
#   manual_test.sh MANUAL_PAGE COMPLETION_SCRIPT HALVO
set -uo pipefail
manual=$1
completion=$2
halvo=$3
if ! command -v man >/dev/null; then
    echo "man is not installed: skipped"
    exit 77
fi
failures=0
fail() {
    echo "FAIL  $*"
    ((failures++))
}

warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$manual" 2>&1 >/dev/null)
[[ -z $warnings ]] || fail "man -l $manual warns: $warnings"
rendered=$(LC_ALL=C.UTF-8 MANWIDTH=200 MAN_KEEP_FORMATTING=0 man -l "$manual" 2>/dev/null | col -b)
[[ $rendered == *"SYNOPSIS"* && $rendered == *"EXIT STATUS"* ]] || fail "man -l $manual renders no page"

help=$("$halvo" --help) || fail "halvo --help failed"
# Commands: the first word of each line indented by two spaces under "Commands:".
commands=$(sed -n '/^Commands:/,/^$/p' <<<"$help" | sed -n 's/^  \([a-z][a-z-]*\).*/\1/p' | sort -u)
options=$(sed -n '/^Options:/,/^$/p' <<<"$help" | sed -n 's/^  \(--[a-z]*\).*/\1/p' | sort -u)
[[ $(wc -w <<<"$commands") -ge 8 ]] || fail "could not read the commands of --help: $commands"
[[ $(wc -w <<<"$options") -ge 4 ]] || fail "could not read the options of --help: $options"
section() { # the rendered lines of one section of the page
    sed -n "/^$1\$/,/^[A-Z][A-Z ]*\$/p" <<<"$rendered"
}
# shellcheck source=/dev/null
source "$completion"
COMP_WORDS=("$halvo" "")
COMP_CWORD=1
COMPREPLY=()
_halvo
listed="${COMPREPLY[*]}"
for c in $commands; do
    grep -Eq "^ {7}$c( |\$)" <<<"$(section COMMANDS)" || fail "the manual page does not describe the command $c"
    [[ " $listed " == *" $c "* ]] || fail "the completion does not offer the command $c"
done
for o in $options; do
    grep -Eq "^ {7}$o( |\$)" <<<"$(section OPTIONS)" || fail "the manual page does not describe the option $o"
done
echo "commands: $(tr '\n' ' ' <<<"$commands")"
echo "options: $(tr '\n' ' ' <<<"$options")"
echo "$failures failure(s)"
((failures == 0))
