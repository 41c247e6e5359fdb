# Shared steps of scripts/run and scripts/test: install what is missing, configure, build.
set -euo pipefail

QUIB_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
QUIB_BUILD=${QUIB_BUILD:-$QUIB_ROOT/build}
QUIB_JOBS=${QUIB_JOBS:-$(nproc)}

say() { printf '==> %s\n' "$*"; }

install_missing_packages() {
    local wanted missing=()
    wanted=$(grep -vE '^\s*(#|$)' "$QUIB_ROOT/scripts/packages")
    for package in $wanted; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        say "All Debian packages are installed"
        return
    fi
    say "Installing Debian packages: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

configure_and_build() {
    say "Configuring in $QUIB_BUILD"
    cmake -S "$QUIB_ROOT" -B "$QUIB_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
    say "Building"
    cmake --build "$QUIB_BUILD" --parallel "$QUIB_JOBS"
}
