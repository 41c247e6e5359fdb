#!/bin/sh
# Runs the layer check over the source tree and over small fixture trees with includes that
# break the order, and checks that it names each offending file, line and include.
# Usage: Tests/tools/layer-check-tests.sh ROOT
set -eu

root=$(cd "$1" && pwd)
check="$root/tools/layer-check.sh"
. "$(dirname "$0")/check-fixture.sh"

# put FILE LINE...: writes FILE of the fixture tree, one argument a line.
put() {
    put_path="$fixture/tree/$1"
    shift
    mkdir -p "${put_path%/*}"
    printf '%s\n' "$@" > "$put_path"
}

# A tree in which every include keeps the order, one or two a layer; made once, copied per case.
make_good_tree() {
    put Platform/Foundation/Object.h '#pragma once' '#include <string>'
    put Platform/Audio/Graph.h '#pragma once' '#include "Platform/Foundation/Object.h"'
    put Platform/UI/View.h '#pragma once' '#include "Platform/Audio/Graph.h"' '#include <QImage>'
    put Platform/Foundation/Digest.cpp '#include <openssl/evp.h>'
    put Classes/dsp/Fft.cpp '#include <fftw3.h>'
    put External/Pellucor/Pellucor/model/Library.h '#pragma once' '#include "Pellucor/model/Version.h"' \
        '#include "Platform/Foundation/Object.h"'
    put External/Pellucor/Pellucor/model/Version.h '#pragma once'
    put Classes/dsp/Biquad.h '#pragma once' '#include "Platform/Foundation/Object.h"'
    put Classes/core/Component.h '#pragma once' '#include "Classes/dsp/Biquad.h"'
    put Classes/core/Component.cpp '#include "Classes/core/Component.h"' '' '#include "Pellucor/model/Library.h"'
    put Classes/audio/Mixer.h '#pragma once' '#include "Classes/core/Component.h"'
    put Classes/effects/Container.h '#pragma once' '#include "Classes/audio/Mixer.h"'
    put Classes/decks/Deck.h '#pragma once' '#include "../effects/Container.h"'
    put Classes/model/Root.cpp '#include "Classes/decks/Deck.h"' '#include "Classes/audio/Mixer.h"'
    put Classes/iOS/kit/Slider.h '#pragma once' '#include "Classes/model/Root.h"'
    put Classes/main.cpp '#include "Classes/iOS/kit/Slider.h"'
    put Tests/Classes/core/ComponentTests.cpp '#include "Classes/main.cpp"' '#include "Support/Fake.h"'
    mv "$fixture/tree" "$fixture/good"
}

good_tree() {
    rm -rf "$fixture/tree"
    cp -R "$fixture/good" "$fixture/tree"
}

# expect_failure NAME EXPECTED-TEXT [CHECK-OPTION...]: the check fails on the fixture and says EXPECTED-TEXT.
expect_failure() {
    case_name=$1 case_expected=$2
    shift 2
    if sh "$check" "$@" "$fixture/tree" > "$fixture/out" 2>&1; then
        fail "$case_name: the check passed"
    elif ! grep -qF -- "$case_expected" "$fixture/out"; then
        fail "$case_name: the output lacks '$case_expected':"
        cat "$fixture/out"
    fi
}

expect_success() {
    case_name=$1
    shift
    sh "$check" "$@" "$fixture/tree" > "$fixture/out" 2>&1 || { fail "$case_name: the check failed:"; cat "$fixture/out"; }
}

sh "$check" "$root" > "$fixture/out" 2>&1 || { fail "the source tree breaks the order:"; cat "$fixture/out"; }

: > "$fixture/none"
make_good_tree
good_tree
expect_success "the good tree" -x "$fixture/none"

# One tree with every kind of wrong include, each in a file of its own, checked in one run.
# Rows: name | file | its lines, split at ";" (none: the row only reads the output) | what the
# check must say.
good_tree
: > "$fixture/expected"
problems=0
while IFS='|' read -r name path lines expected; do
    if [ -n "$lines" ]; then
        # shellcheck disable=SC2086  # the lines are split at ";" on purpose
        IFS=';'
        set -- $lines
        unset IFS
        put "$path" "$@"
        problems=$((problems + 1))
    fi
    printf '%s|%s\n' "$name" "$expected" >> "$fixture/expected"
done <<'CASES'
base reaches up into the decks|Classes/core/Component.cpp|#include "Classes/core/Component.h";#include "Classes/dsp/Biquad.h";#include "Classes/decks/Deck.h"|Classes/core/Component.cpp:3: #include "Classes/decks/Deck.h": Classes/core (model base) may not include Classes/decks
a relative include is placed by its target|Classes/core/Component.h|#pragma once;#include "../decks/Deck.h"|Classes/core/Component.h:2: #include "../decks/Deck.h"
an angle include of our own tree counts too|Classes/dsp/Biquad.h|#pragma once;#  include <Classes/core/Component.h>|Classes/dsp/Biquad.h:2: #  include <Classes/core/Component.h>
the foundation stays below the platform|Platform/Foundation/Object.h|#pragma once;#include "Platform/UI/View.h"|Platform/Foundation/Object.h:2: #include "Platform/UI/View.h"
the framework stands on the platform alone|External/Pellucor/Pellucor/model/Version.h|#pragma once;#include "Classes/core/Component.h"|External/Pellucor/Pellucor/model/Version.h:2: #include "Classes/core/Component.h"
the platform never names the framework|Platform/Audio/Graph.h|#pragma once;#include "Pellucor/model/Version.h"|Platform/Audio/Graph.h:2: #include "Pellucor/model/Version.h"
the decks stay below the root|Classes/decks/Deck.cpp|#include "Classes/decks/Deck.h";#include "Classes/model/Root.h"|Classes/decks/Deck.cpp:2: #include "Classes/model/Root.h"
the program calls the platform, not its crypto library|Classes/core/Hash.cpp|#include <string>;#include <openssl/evp.h>|Classes/core/Hash.cpp:2: #include <openssl/evp.h>: only the platform layer uses this library
the framework draws through the platform, not Qt|External/Pellucor/Pellucor/model/Cover.cpp|#include <QImage>|External/Pellucor/Pellucor/model/Cover.cpp:1: #include <QImage>: only the platform layer
the program never includes the tests|Classes/audio/Mixer.cpp|#include "Tests/Support/Fake.h"|Classes/audio/Mixer.cpp:1: #include "Tests/Support/Fake.h"
a folder outside the order|Classes/gadgets/Widget.h|#pragma once|Classes/gadgets stands in no layer
two engine folders in a circle|Classes/audio/Player.cpp|#include "Classes/audio/Mixer.h";#include "Classes/effects/Container.h"|folder circle: Classes/audio -> Classes/effects -> Classes/audio
the circle shows one side's include|||Classes/audio/Player.cpp:2: #include "Classes/effects/Container.h"
the circle shows the other side's include|||Classes/effects/Container.h:2: #include "Classes/audio/Mixer.h"
CASES
if sh "$check" -x "$fixture/none" "$fixture/tree" > "$fixture/out" 2>&1; then
    fail "the tree of wrong includes passed"
else
    before=$failures
    while IFS='|' read -r name expected; do
        grep -qF -- "$expected" "$fixture/out" || fail "$name: the output lacks '$expected'"
    done < "$fixture/expected"
    # Nothing else is reported.
    grep -qF "layer check: $problems problem(s)" "$fixture/out" || fail "the check did not report $problems problems"
    [ "$failures" -eq "$before" ] || cat "$fixture/out"
fi

# A named exception lets its one include through; one that matches nothing, has no reason or
# excuses an include that keeps the order fails the check.
good_tree
put Classes/core/Component.cpp '#include "Classes/core/Component.h"' '#include "Classes/decks/Deck.h"'
printf '%s\n' '# file|include|reason' 'Classes/core/Component.cpp|Classes/decks/Deck.h|the fixture says so' > "$fixture/one"
expect_success "a named exception" -x "$fixture/one"
put Classes/core/Other.cpp '#include "Classes/decks/Deck.h"'
expect_failure "a named exception covers its own file only" 'Classes/core/Other.cpp:1: #include "Classes/decks/Deck.h"' -x "$fixture/one"
good_tree
expect_failure "a stale exception" 'the named exception Classes/core/Component.cpp -> Classes/decks/Deck.h matches no include' -x "$fixture/one"
put Classes/core/Component.cpp '#include "Classes/decks/Deck.h"'
printf '%s\n' 'Classes/core/Component.cpp|Classes/decks/Deck.h' > "$fixture/bare"
expect_failure "an exception without a reason" 'a named exception needs a file, an included path and a reason' -x "$fixture/bare"
good_tree
printf '%s\n' 'Classes/model/Root.cpp|Classes/decks/Deck.h|not needed' > "$fixture/needless"
expect_failure "an exception for an include that keeps the order" 'the named exception is not needed' -x "$fixture/needless"

if [ "$failures" -ne 0 ]; then
    echo "$failures layer check case(s) failed"
    exit 1
fi
echo "layer check: every case passed"
