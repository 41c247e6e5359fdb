#!/bin/sh
# The header check: every header of Platform/, Classes/ and External/ compiles by itself. The
# libraries compile in unity groups, where a header can lean on what an earlier source of its
# group included; here each header is the one line of a translation unit of its own, compiled
# with the flags of the libraries (the Qt folders for the platform's drawing headers, qm-dsp for
# the analysis), several at a time. It needs the compiler only, no build tree.
#
#
# A whole tree takes long (over a thousand headers, many with Qt's); with a base, only the
# headers that changed since it (committed or not) are compiled, with every header that
# includes one of them, directly or through others: a header that compiled alone before and
# whose own includes stayed as they were still does.
#
# Usage: tools/header-check.sh [-j JOBS] [-c COMPILER] [-b BASE] [ROOT]
#   ROOT      the tree to check; by default the one this script stands in
#   JOBS      how many headers compile at once (default: the processors)
#   COMPILER  the C++ compiler (default: c++)
#   BASE      a git revision of ROOT's repository: check what changed since it
set -eu

jobs=$(nproc)
compiler=c++
base=
while getopts j:c:b: option; do
    case $option in
        j) jobs=$OPTARG ;;
        c) compiler=$OPTARG ;;
        b) base=$OPTARG ;;
        *) echo "usage: $0 [-j JOBS] [-c COMPILER] [-b BASE] [ROOT]" >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
cd "$root"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

qt=/usr/include/x86_64-linux-gnu/qt6
export QUIB_HEADER_FLAGS="-std=c++20 -fsyntax-only -Wall -Wextra -Wpedantic -Wno-unused-parameter -Werror \
    -I$root -I$root/External/Pellucor -isystem /usr/include/qm-dsp -isystem $qt -isystem $qt/QtCore \
    -isystem $qt/QtGui -isystem $qt/QtDBus -fPIC"
export QUIB_HEADER_COMPILER="$compiler" QUIB_HEADER_WORK="$work"

find Platform Classes External -name '*.h' 2>/dev/null | LC_ALL=C sort > "$work/headers"
if [ -n "$base" ]; then
    # The changed headers that still stand, then, round by round, the headers that include one
    # found in the round before. Includes name a header from the root, or the framework's from
    # External/Pellucor.
    { git diff --name-only "$base" -- Platform Classes External &&
      git ls-files --others --exclude-standard -- Platform Classes External; } > "$work/touched"
    grep '\.h$' "$work/touched" | LC_ALL=C sort -u > "$work/changed" || true
    LC_ALL=C comm -12 "$work/headers" "$work/changed" > "$work/selected"
    cp "$work/changed" "$work/round"   # a removed header's includers are checked too
    while [ -s "$work/round" ]; do
        sed -e 's|^External/Pellucor/||' -e 's|.*|#include "&"|' "$work/round" > "$work/patterns"
        tr '\n' '\0' < "$work/headers" | xargs -0 -r grep -lF -f "$work/patterns" -- 2>/dev/null \
            | LC_ALL=C sort -u > "$work/includers" || true
        LC_ALL=C comm -13 "$work/selected" "$work/includers" > "$work/round"
        LC_ALL=C sort -u "$work/selected" "$work/round" -o "$work/selected"
    done
    mv "$work/selected" "$work/headers"
fi
count=$(wc -l < "$work/headers")

# One translation unit per header; a header that fails leaves its compiler's words in a file.
tr '\n' '\0' < "$work/headers" | xargs -0 -r -P "$jobs" -n 1 sh -c '
    unit="$QUIB_HEADER_WORK/$(printf %s "$1" | tr / _).cpp"
    printf "#include \"%s\"\n" "$1" > "$unit"
    $QUIB_HEADER_COMPILER $QUIB_HEADER_FLAGS "$unit" > "$unit.log" 2>&1 || { printf "%s\n" "$1" > "$unit.failed"; }
' sh

failed=0
for mark in "$work"/*.failed; do
    [ -e "$mark" ] || continue
    header=$(cat "$mark")
    echo "$header does not compile by itself:"
    sed -n 1,12p "${mark%.failed}.log" | sed 's/^/    /'
    failed=$((failed + 1))
done
if [ "$failed" -gt 0 ]; then
    echo "header check: $failed of $count headers do not compile by themselves: include or declare what they use"
    exit 1
fi
if [ -n "$base" ]; then
    echo "header check: all $count headers changed since $base or including one compile by themselves"
else
    echo "header check: all $count headers compile by themselves"
fi
