#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_packages "${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
# libFuzzer's runtime is a package of its own on Debian 12 (part of clang
# elsewhere); the package lists are there after the install above.
if apt-cache show libclang-rt-dev >/dev/null 2>&1; then
    install_packages libclang-rt-dev
fi
build_project
cd "$BUILD_DIR"
ctest --output-on-failure -j "$JOBS"

# A short, bounded fuzzing run of the device file readers and the transport
# (about two minutes with the build); skipped when clang cannot fuzz.
fuzz_status=0
"$ROOT/scripts/fuzz.sh" "${HALVIEN_FUZZ_SECONDS:-20}" || fuzz_status=$?
if [ "$fuzz_status" -ne 0 ] && [ "$fuzz_status" -ne 77 ]; then
    exit "$fuzz_status"
fi
