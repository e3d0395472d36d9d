# Shared by start.sh and test.sh: installs the Debian/Ubuntu packages that
# are missing and builds the project into ./build.

set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${HALVIEN_BUILD_DIR:-$ROOT/build}"
JOBS="${HALVIEN_JOBS:-2}"

# Packages needed to build and run the browser.
RUN_PACKAGES=(
    build-essential cmake ninja-build pkg-config
    qtbase5-dev qttools5-dev qttools5-dev-tools libqt5svg5-dev libqt5sql5-sqlite
    libhidapi-dev libsqlite3-dev libedf-dev fonts-noto-cjk fonts-dejavu-core
)
# Further packages for the tests: an X server and xdotool for the end-to-end tests,
# PDF tools, clang with libFuzzer for the fuzz targets, python3 for the
# loopback upload server, what builds the Debian package (dpkg-dev for
# dpkg-shlibdeps, file for CPack) and checks it, biosig-tools to read the EDF+
# exports back with a reader that is not ours, and edfbrowser for the pictures
# of them in docs/.
TEST_PACKAGES=(xvfb xauth xdotool poppler-utils clang python3
    dpkg-dev file lintian desktop-file-utils appstream biosig-tools edfbrowser)

missing_packages() {
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            echo "$pkg"
        fi
    done
}

install_packages() {
    local missing
    missing=$(missing_packages "$@")
    [ -z "$missing" ] && return 0
    if ! command -v apt-get >/dev/null 2>&1; then
        echo "Missing packages: $missing" >&2
        echo "This script installs them with apt-get (Debian or Ubuntu); install them by hand elsewhere." >&2
        exit 1
    fi
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    echo "Installing: $missing"
    # shellcheck disable=SC2086
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    # shellcheck disable=SC2086
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
}

build_project() {
    cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
    cmake --build "$BUILD_DIR" -j "$JOBS"
}
