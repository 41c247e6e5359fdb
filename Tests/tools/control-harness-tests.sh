#!/bin/sh
# Runs every control-model script through the harness and compares what it prints with the
# text kept next to the script (NAME.script, NAME.expected). A script whose expectations fail
# makes the harness fail, which fails the test too. Each run gets a home folder of its own.
# Usage: Tests/tools/control-harness-tests.sh QUIB_CONTROL SCRIPT_FOLDER
set -eu

tool=$1
scripts=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
failures=0
count=0

for script in "$scripts"/*.script; do
    name=$(basename "$script" .script)
    count=$((count + 1))
    mkdir -p "$work/$name"
    if ! QUIB_HOME="$work/$name" "$tool" "$script" > "$work/$name.out" 2> "$work/$name.err"; then
        echo "FAILED: $name: the harness failed"
        cat "$work/$name.out" "$work/$name.err"
        failures=$((failures + 1))
        continue
    fi
    if ! diff -u "$scripts/$name.expected" "$work/$name.out"; then
        echo "FAILED: $name: the printed text differs"
        failures=$((failures + 1))
    fi
done

[ "$count" -gt 0 ] || { echo "FAILED: no scripts in $scripts"; exit 1; }
# A malformed line is refused with its number.
if printf 'set turntable1.playPause\n' | QUIB_HOME="$work" "$tool" > "$work/bad.out" 2>&1; then
    echo "FAILED: a malformed line was accepted"
    failures=$((failures + 1))
elif ! grep -q 'error: line 1' "$work/bad.out"; then
    echo "FAILED: the malformed line's message: $(cat "$work/bad.out")"
    failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] && echo "$count control scripts as expected"
exit "$failures"
