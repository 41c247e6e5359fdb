# Sourced by the tests of the source checks: a fixture folder that goes at exit, a count of
# failures, and the helpers that write fixture files and close the run.

fixture=$(mktemp -d)
trap 'rm -rf "$fixture"' EXIT INT TERM
failures=0

fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# put FILE LINE...: writes FILE below the fixture folder, one argument a line.
put() {
    put_path="$fixture/$1"
    shift
    mkdir -p "${put_path%/*}"
    printf '%s\n' "$@" > "$put_path"
}

# finish WHAT SUMMARY: fails the run when a case failed, else prints SUMMARY.
finish() {
    if [ "$failures" -gt 0 ]; then
        echo "$failures $1 test(s) failed"
        exit 1
    fi
    echo "$2"
}
