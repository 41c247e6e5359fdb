#!/bin/sh
# Runs the header check over the source tree and over a small fixture tree in which one header
# leans on an include it does not make, and checks that it names that header alone; then, in the
# fixture made a repository, that a check since a commit takes the changed header and its
# includers and leaves the rest.
# Usage: Tests/tools/header-check-tests.sh ROOT COMPILER [BASE]
#   BASE  check the source tree's headers changed since this revision (and their includers)
#         instead of all of them; "merge-base" takes where the tree left main
set -eu

root=$(cd "$1" && pwd)
compiler=$2
base=${3:-}
check="$root/tools/header-check.sh"
. "$(dirname "$0")/check-fixture.sh"

if [ "$base" = merge-base ]; then
    base=$(git -C "$root" merge-base HEAD main 2>/dev/null || git -C "$root" rev-parse HEAD)
fi
sh "$check" -j "${QUIB_JOBS:-3}" -c "$compiler" ${base:+-b "$base"} "$root" > "$fixture/out" 2>&1 ||
    { fail "the source tree"; cat "$fixture/out"; }
cat "$fixture/out"

put Platform/Foundation/Name.h '#pragma once' '#include <string>' 'struct Name { std::string text; };'
put Classes/core/Label.h '#pragma once' '#include "Platform/Foundation/Name.h"' 'struct Label { Name name; };'
put Classes/core/Title.h '#pragma once' 'struct Title { std::string text; };'
if sh "$check" -j 2 -c "$compiler" "$fixture" > "$fixture/out" 2>&1; then
    fail "a header that uses std::string without its include passed"
else
    grep -q "^Classes/core/Title.h does not compile by itself" "$fixture/out" || { fail "Title.h is not named"; cat "$fixture/out"; }
    grep -q "1 of 3 headers" "$fixture/out" || { fail "the count is not 1 of 3"; cat "$fixture/out"; }
fi

# With a cache, the passes of Name.h and Label.h stand while the files they read stay as they
# were, and Title.h, which failed, is compiled again; when Name.h loses its include, Label.h,
# whose own text did not change, is compiled again too and fails.
cache="$fixture/cache"
sh "$check" -j 2 -c "$compiler" -C "$cache" "$fixture" > "$fixture/out" 2>&1 || true
if sh "$check" -j 2 -c "$compiler" -C "$cache" "$fixture" > "$fixture/out" 2>&1; then
    fail "a header that failed passed from the cache"
else
    grep -q "1 of 3 headers .*(1 compiled, 2 unchanged since they passed)" "$fixture/out" ||
        { fail "the stored passes did not stand"; cat "$fixture/out"; }
fi
put Platform/Foundation/Name.h '#pragma once' 'struct Name { std::string text; };'
if sh "$check" -j 2 -c "$compiler" -C "$cache" "$fixture" > "$fixture/out" 2>&1; then
    fail "a header whose include broke passed from the cache"
else
    grep -q "^Classes/core/Label.h does not compile by itself" "$fixture/out" &&
        grep -q "3 of 3 headers .*(3 compiled, 0 unchanged" "$fixture/out" ||
        { fail "the includer of a changed header was not compiled again"; cat "$fixture/out"; }
fi
put Platform/Foundation/Name.h '#pragma once' '#include <string>' 'struct Name { std::string text; };'

# Since a commit: Name.h changes, Label.h includes it, Title.h still leans on a missing include
# but has not changed, so it is not compiled.
git -C "$fixture" init -q
git -C "$fixture" add Platform Classes
git -C "$fixture" -c user.name=check -c user.email=check@localhost commit -q -m fixture
printf '%s\n' '// the name a label shows' >> "$fixture/Platform/Foundation/Name.h"
if sh "$check" -j 2 -c "$compiler" -b HEAD "$fixture" > "$fixture/out" 2>&1; then
    grep -q "all 2 headers changed since HEAD" "$fixture/out" || { fail "not Name.h and Label.h alone"; cat "$fixture/out"; }
else
    fail "a check since HEAD compiled a header that did not change"; cat "$fixture/out"
fi
put Classes/core/Label.h '#pragma once' 'struct Label { Name name; };'
if sh "$check" -j 2 -c "$compiler" -b HEAD "$fixture" > "$fixture/out" 2>&1; then
    fail "a changed header that lost its include passed"
else
    grep -q "^Classes/core/Label.h does not compile by itself" "$fixture/out" || { fail "Label.h is not named"; cat "$fixture/out"; }
fi

finish "header check" "header check tests: the tree's headers compile by themselves; a header that leans on another's include fails; a cache keeps the passes until a file they read changes; a check since a commit takes the changed headers and their includers"
