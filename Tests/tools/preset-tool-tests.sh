#!/bin/sh
# Checks the effect preset compiler and validator: every bundled preset checks clean and
# compiles back from what the check prints to the same bytes; faulty sources and files are
# refused with the key or word at fault.
# Usage: Tests/tools/preset-tool-tests.sh QUIB_PRESET PRESET_FOLDER
set -eu

tool=$1
presets=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
failures=0

fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# refuses MESSAGE COMMAND...: the command must fail and say MESSAGE on stderr.
refuses() {
    refuses_message=$1
    shift
    if "$@" > /dev/null 2> "$work/stderr"; then
        fail "accepted: $*"
    elif ! grep -qF -- "$refuses_message" "$work/stderr"; then
        fail "$* said: $(cat "$work/stderr"), not: $refuses_message"
    fi
}

for name in HighPassX1 LowPassX1 WobbelPass Wobbelbass; do
    file="$presets/$name.sbt"
    [ -f "$file" ] || { fail "missing preset $file"; continue; }
    if ! "$tool" check "$file" > "$work/$name.json"; then
        fail "check $file"
        continue
    fi
    grep -q '"effect": "Filter"' "$work/$name.json" || fail "$name is no Filter preset"
    grep -q "\"name\": \"$name\"" "$work/$name.json" || fail "$name carries another name"
    "$tool" compile "$work/$name.json" "$work/$name.sbt" || fail "compile what check printed for $name"
    cmp -s "$file" "$work/$name.sbt" || fail "$name does not round-trip"
done

printf '{"effect": "Filter", "bas": [0, 0, 0, 0, 1]}' > "$work/typo.json"
refuses 'bas: unknown key' "$tool" compile "$work/typo.json" "$work/out.sbt"
printf '{"effect": "Filter", "lfo1": {"shape": 14}}' > "$work/range.json"
refuses 'lfo1.shape: must lie in 0..13' "$tool" compile "$work/range.json" "$work/out.sbt"
printf '{"effect": "Filter", "base": [0, 0, 0, 1]}' > "$work/count.json"
refuses 'base: must be a list of 5 values' "$tool" compile "$work/count.json" "$work/out.sbt"
printf '{"base": [0, 0, 0, 0, 1]}' > "$work/noeffect.json"
refuses 'effect: missing' "$tool" compile "$work/noeffect.json" "$work/out.sbt"
printf '{"effect": "Fliter"}' > "$work/name.json"
refuses 'no effect type is called "Fliter"' "$tool" compile "$work/name.json" "$work/out.sbt"
printf '{"effect": "Stutter", "description": 3}' > "$work/description.json"
refuses 'description: must be a text' "$tool" compile "$work/description.json" "$work/out.sbt"
printf '{"effect": ' > "$work/broken.json"
refuses 'parse error' "$tool" compile "$work/broken.json" "$work/out.sbt"
[ -e "$work/out.sbt" ] && fail "a refused source left an output file"

head -c 100 "$presets/LowPassX1.sbt" > "$work/short.sbt"
refuses 'answer 5, fault at word 25: read past the end' "$tool" check "$work/short.sbt"
# A value that is not a number is named at its own word: the tempo (word 2), a base value (word 12).
nan_at() { cp "$presets/LowPassX1.sbt" "$2"; printf '\000\000\300\177' | dd of="$2" bs=4 seek="$1" conv=notrunc 2> /dev/null; }
nan_at 2 "$work/tempo.sbt"
refuses 'answer 5, fault at word 2: a value is not a finite number' "$tool" check "$work/tempo.sbt"
nan_at 12 "$work/base.sbt"
refuses 'answer 5, fault at word 12: a value is not a finite number' "$tool" check "$work/base.sbt"
refuses 'answer 2' "$tool" check "$work/missing.sbt"
: > "$work/empty.sbt"
refuses 'answer 2' "$tool" check "$work/empty.sbt"
refuses 'usage' "$tool" frobnicate

if [ "$failures" -ne 0 ]; then
    echo "$failures preset tool checks failed"
    exit 1
fi
echo "preset tool checks passed"
