#!/bin/sh
# Runs the header check over the source tree and over a small fixture tree in which one header
# leans on an include it does not make, and checks that it names that header alone.
# Usage: Tests/tools/header-check-tests.sh ROOT COMPILER
set -eu

root=$(cd "$1" && pwd)
compiler=$2
check="$root/tools/header-check.sh"
. "$(dirname "$0")/check-fixture.sh"

sh "$check" -j "${QUIB_JOBS:-3}" -c "$compiler" "$root" > "$fixture/out" 2>&1 || { fail "the source tree"; cat "$fixture/out"; }

put Platform/Foundation/Name.h '#pragma once' '#include <string>' 'struct Name { std::string text; };'
put Classes/core/Label.h '#pragma once' '#include "Platform/Foundation/Name.h"' 'struct Label { Name name; };'
put Classes/core/Title.h '#pragma once' 'struct Title { std::string text; };'
if sh "$check" -j 2 -c "$compiler" "$fixture" > "$fixture/out" 2>&1; then
    fail "a header that uses std::string without its include passed"
else
    grep -q "^Classes/core/Title.h does not compile by itself" "$fixture/out" || { fail "Title.h is not named"; cat "$fixture/out"; }
    grep -q "1 of 3 headers" "$fixture/out" || { fail "the count is not 1 of 3"; cat "$fixture/out"; }
fi

finish "header check" "header check tests: every header of the tree compiles by itself; a header that leans on another's include fails"
