#!/bin/sh
# Runs the real-time check over the render path, and over small sources in which a function
# marked QB_REALTIME allocates, locks, logs or loses its mark, and checks that it names each.
# Usage: Tests/tools/realtime-check-tests.sh ROOT
set -eu

root=$(cd "$1" && pwd)
check="$root/tools/realtime-check.py"
. "$(dirname "$0")/check-fixture.sh"

# expect_failure SOURCE TEXT: the check fails on SOURCE and its words hold TEXT.
expect_failure() {
    if "$check" --root "$root" --jobs 1 "$fixture/$1" > "$fixture/out" 2>&1; then
        fail "$1 passed the check"
    elif ! grep -qF -- "$2" "$fixture/out"; then
        fail "$1: the check did not say \"$2\":"
        cat "$fixture/out"
    fi
}

"$check" --root "$root" --jobs "${QUIB_JOBS:-3}" > "$fixture/out" 2>&1 || { fail "the render path"; cat "$fixture/out"; }

put Allocates.cpp '#include "Platform/Foundation/Assert.h"' \
    'QB_REALTIME int* makeOne() noexcept { return new int(1); }'
expect_failure Allocates.cpp "makeOne is marked QB_REALTIME and allocates with new"

put Locks.cpp '#include "Platform/Foundation/Assert.h"' '#include <mutex>' 'std::mutex gate;' \
    'QB_REALTIME void pass() noexcept { gate.lock(); gate.unlock(); }'
expect_failure Locks.cpp "pass is marked QB_REALTIME and calls std::mutex::lock"

# The log call is a template whose body the file sees: the check follows it to the line writer.
put Logs.cpp '#include "Platform/Foundation/Assert.h"' '#include "Platform/Foundation/Log.h"' \
    'QB_REALTIME void tell(int frames) noexcept { platform::log("rendered %@ frames", frames); }'
expect_failure Logs.cpp "tell is marked QB_REALTIME and calls platform::log"

# A helper without the mark whose body calls new fails its marked caller.
put Helper.cpp '#include "Platform/Foundation/Assert.h"' \
    'inline int* grow() { return new int[4]; }' \
    'QB_REALTIME int* start() noexcept { return grow(); }'
expect_failure Helper.cpp "start is marked QB_REALTIME and calls grow, which allocates with new"

# Clang 19's own part: a definition that drops the mark of its declaration.
put Unmarked.cpp '#include "Platform/Foundation/Assert.h"' \
    'QB_REALTIME void render() noexcept;' 'void render() noexcept {}'
expect_failure Unmarked.cpp "does not match previous declaration"

# An override takes the mark of the function it overrides, written or not.
put Override.cpp '#include "Platform/Foundation/Assert.h"' \
    'struct Unit { QB_REALTIME virtual void process() noexcept {} virtual ~Unit() = default; };' \
    'struct Echo : Unit { int* line = nullptr; void process() noexcept override { line = new int[8]; } };'
expect_failure Override.cpp "Echo::process is marked QB_REALTIME and allocates with new"

# What a render function may do: arithmetic, the C library's maths, atomics, marked functions,
# helpers that do the same, and the library calls declared safe.
put Clean.cpp '#include "Platform/Foundation/Assert.h"' '#include <atomic>' '#include <cmath>' \
    '#include <cstring>' \
    'std::atomic<float> level{0.0f};' \
    'inline float half(float x) { return x * 0.5f; }' \
    'QB_REALTIME float peak(const float* samples, int count) noexcept' \
    '{ float p = 0; for (int i = 0; i < count; ++i) p = std::fmax(p, std::fabs(samples[i])); return p; }' \
    'QB_REALTIME void meter(float* samples, int count) noexcept' \
    '{ level.store(half(std::sqrt(peak(samples, count))), std::memory_order_release);' \
    '  std::memset(samples, 0, sizeof(float) * count); }'
"$check" --root "$root" --jobs 1 "$fixture/Clean.cpp" > "$fixture/out" 2>&1 || { fail "Clean.cpp"; cat "$fixture/out"; }

finish "real-time check" "real-time check tests: the render path passes; new, a lock, a log call, an unmarked helper, a dropped mark and an override that allocates each fail"
