#!/usr/bin/env bash
# Sources the bash completion of halvo and completes command lines against a
# small settings folder of its own: commands, options, the components of the
# tables, parameter names and files.
#   completion_test.sh COMPLETION_SCRIPT HALVO
set -uo pipefail
completion=$(realpath "$1")
halvo=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/settings" "$work/sys/Drawings" "$work/sys/VolMods" "$work/user/Drawings" "$work/North Field"
cat >"$work/settings/Suite.ini" <<INI
[InstallDirs]
PIDDrawingsSysDir=$work/sys/Drawings
PIDDrawingsDir=$work/user/Drawings
VolModsSysDir=$work/sys/VolMods
VolModsDir=$work/user/VolMods
INI
cat >"$work/settings/projects.ini" <<INI
[Current]
Project=North Field
Scenario=Base
[Directories]
North Field=$work/North Field
INI
table() { # FILE COMPONENT... : a default table of empty components, each with two parameters
    local first=1
    {
        printf '{"format": "halvo-defaults", "version": 1, "components": [\n'
        for name in "${@:2}"; do
            ((first)) || printf ',\n'
            first=0
            printf '{"name": "%s", "parameters": ["CpEquipmentClass", "ShellDiameter|mm"], "entries": []}' "$name"
        done
        printf '\n]}\n'
    } >"$1"
}
table "$work/sys/Drawings/PNIDCROS.tbl" PUMP HEX
table "$work/user/Drawings/PNIDCROS.tbl" HEX USER1
table "$work/sys/VolMods/VMCROS.tbl" VMONLY
# The project's table also holds a condition whose text looks like a name member.
cat >"$work/North Field/PNIDCROS.tbl" <<'JSON'
{"format": "halvo-defaults", "version": 1, "components": [
{"name": "PROJ", "parameters": ["CpEquipmentClass"], "entries": [{"file": "a.xml", "condition": "[CpEquipmentClass] == \"name\": \"Fake\"", "data": 0}]}
]}
JSON
touch "$work/pump_one.xml" "$work/pump_two.xml" "$work/other.xml"

export HALVO_SETTINGS_DIR=$work/settings
unset HALVO_PRODUCT
cd "$work" || exit 1
# shellcheck source=/dev/null
source "$completion"
if [[ $(complete -p halvo 2>/dev/null) != *"-F _halvo"* ]]; then
    echo "FAIL: sourcing $completion registers no completion for halvo"
    exit 1
fi

# What the completion offers for a command line that ends at the cursor
# (a trailing space starts a new word), sorted, on one line.
complete_line() {
    read -r -a COMP_WORDS <<<"$1"
    [[ $1 == *" " ]] && COMP_WORDS+=("")
    COMP_WORDS[0]=$halvo
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _halvo halvo "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
    printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}

failures=0
check() { # LINE EXPECTED
    local got
    got=$(complete_line "$1")
    if [[ $got == "$2" ]]; then
        echo "ok    '$1' -> $got"
    else
        echo "FAIL  '$1' -> '$got', expected '$2'"
        ((failures++))
    fi
}
check "halvo " "conditions default help locations parameters preview remove-default remove-default-file set-default"
check "halvo loc" "locations"
check "halvo remove-d" "remove-default remove-default-file"
check "halvo --json def" "default"
check "halvo default " "HEX PROJ PUMP USER1"
check "halvo conditions H" "HEX"
check "halvo --vm conditions " "VMONLY"
check "halvo conditions --vm " "VMONLY"
check "halvo remove-default " "PROJ"
check "halvo remove-default-file " "PROJ"
check "halvo default PUMP " "CpEquipmentClass= ShellDiameter="
check "halvo default PUMP CpEquipmentClass=X S" "ShellDiameter="
check "halvo set-default PUMP pump_" "pump_one.xml pump_two.xml"
check "halvo set-default PUMP pump_one.xml Cp" "CpEquipmentClass="
check "halvo remove-default-file --a" "--all"
check "halvo locations " ""
check "halvo preview o" "other.xml"
check "halvo preview other.xml -o pump_t" "pump_two.xml"
check "halvo preview other.xml --w" "--width"
echo "$failures failure(s)"
((failures == 0))
