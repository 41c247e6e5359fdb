#!/bin/sh
# The header check: every header of Platform/, Classes/ and External/ compiles by itself. The
# libraries compile in unity groups, where a header can lean on what an earlier source of its
# group included; here each header is the one line of a translation unit of its own, compiled
# with the flags of the libraries (the Qt folders for the platform's drawing headers, qm-dsp for
# the analysis), several at a time. It needs the compiler only, no build tree.
#
# A whole tree takes long (about nine hundred headers, many with Qt's), so a run can keep its
# passes in a cache folder: each pass stores the fingerprint (SHA-1) of every file its
# compilation read, the header and all it includes, the system's headers too, under the
# compiler's version and the flags. A later run compiles a header again only when one of those
# files changed or is gone; the rest stand as they passed. A failure is never kept.
# With a base, only the headers that changed since it (committed or not) are compiled, with
# every header that includes one of them, directly or through others: a header that compiled
# alone before and whose own includes stayed as they were still does.
#
# Usage: tools/header-check.sh [-j JOBS] [-c COMPILER] [-b BASE] [-C CACHE] [ROOT]
#   ROOT      the tree to check; by default the one this script stands in
#   JOBS      how many headers compile at once (default: the processors)
#   COMPILER  the C++ compiler (default: c++)
#   BASE      a git revision of ROOT's repository: check what changed since it
#   CACHE     a folder that keeps the passes between runs (made when missing)
set -eu

jobs=$(nproc)
compiler=c++
base=
cache=
while getopts j:c:b:C: option; do
    case $option in
        j) jobs=$OPTARG ;;
        c) compiler=$OPTARG ;;
        b) base=$OPTARG ;;
        C) cache=$OPTARG ;;
        *) echo "usage: $0 [-j JOBS] [-c COMPILER] [-b BASE] [-C CACHE] [ROOT]" >&2; exit 2 ;;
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

export QUIB_HEADER_STORE=
: > "$work/standing"
if [ -n "$cache" ]; then
    # The passes of one compiler and one set of flags live in a folder of their own.
    config=$({ $compiler --version 2>&1 | head -n 1; printf '%s\n' "$QUIB_HEADER_FLAGS"; } | sha1sum | cut -c 1-16)
    QUIB_HEADER_STORE=$(mkdir -p "$cache/$config" && cd "$cache/$config" && pwd)
    # Every file a stored pass read, fingerprinted as it is now, once; then a pass stands when
    # each of its files still has the fingerprint it had (a file that is gone has none).
    find "$QUIB_HEADER_STORE" -name '*.pass' -exec sed 1d {} + | cut -c 43- | LC_ALL=C sort -u \
        | tr '\n' '\0' | xargs -0 -r sha1sum 2>/dev/null > "$work/now" || true
    find "$QUIB_HEADER_STORE" -name '*.pass' -exec awk -v now="$work/now" '
        BEGIN { while ((getline line < now) > 0) current[substr(line, 43)] = substr(line, 1, 40) }
        FNR == 1 { if (header != "" && holds) print header; header = substr($0, 8); holds = 1; next }
        { path = substr($0, 43); if (!(path in current) || current[path] != substr($0, 1, 40)) holds = 0 }
        END { if (header != "" && holds) print header }' {} + | LC_ALL=C sort -u > "$work/passed"
    LC_ALL=C comm -12 "$work/headers" "$work/passed" > "$work/standing"
    LC_ALL=C comm -23 "$work/headers" "$work/passed" > "$work/tocompile"
    mv "$work/tocompile" "$work/headers"
fi
standing=$(wc -l < "$work/standing")

# One translation unit per header; a header that fails leaves its compiler's words in a file,
# one that passes, with a cache, the fingerprints of what its compilation read.
cat > "$work/compile.sh" <<'EOF'
header=$1
unit="$QUIB_HEADER_WORK/$(printf %s "$header" | tr / _).cpp"
printf '#include "%s"\n' "$header" > "$unit"
if ! $QUIB_HEADER_COMPILER $QUIB_HEADER_FLAGS -MD -MF "$unit.d" "$unit" > "$unit.log" 2>&1; then
    printf '%s\n' "$header" > "$unit.failed"
    [ -z "$QUIB_HEADER_STORE" ] || rm -f "$QUIB_HEADER_STORE/$(printf %s "$header" | tr / %).pass"
    exit 0
fi
[ -n "$QUIB_HEADER_STORE" ] || exit 0
pass="$QUIB_HEADER_STORE/$(printf %s "$header" | tr / %).pass"
{
    printf 'header %s\n' "$header"
    sed -e '1s/^[^:]*://' -e 's/\\$//' "$unit.d" | tr ' ' '\n' | grep -v -x -F -e '' -e "$unit" | LC_ALL=C sort -u \
        | tr '\n' '\0' | xargs -0 -r sha1sum
} > "$pass.new" && mv "$pass.new" "$pass"
EOF
tr '\n' '\0' < "$work/headers" | xargs -0 -r -P "$jobs" -n 1 sh "$work/compile.sh"

failed=0
for mark in "$work"/*.failed; do
    [ -e "$mark" ] || continue
    header=$(cat "$mark")
    echo "$header does not compile by itself:"
    sed -n 1,12p "${mark%.failed}.log" | sed 's/^/    /'
    failed=$((failed + 1))
done
compiled=$((count - standing))
if [ "$failed" -gt 0 ]; then
    echo "header check: $failed of $count headers do not compile by themselves ($compiled compiled, $standing unchanged since they passed): include or declare what they use"
    exit 1
fi
if [ -n "$base" ]; then
    echo "header check: all $count headers changed since $base or including one compile by themselves ($compiled compiled, $standing unchanged since they passed)"
else
    echo "header check: all $count headers compile by themselves ($compiled compiled, $standing unchanged since they passed)"
fi
