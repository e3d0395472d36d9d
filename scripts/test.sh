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

# A short, bounded fuzzing run of every target (readers, transport, download,
# import, database readers, dev.dat; about five minutes with the build);
# skipped when clang cannot fuzz. It runs first so that the run ends with
# CTest's summary.
fuzz_status=0
"$ROOT/scripts/fuzz.sh" "${HALVIEN_FUZZ_SECONDS:-20}" || fuzz_status=$?

cd "$BUILD_DIR"
ctest_status=0
ctest --output-on-failure -j "$JOBS" || ctest_status=$?

if [ "$fuzz_status" -ne 0 ] && [ "$fuzz_status" -ne 77 ]; then
    echo "fuzzing found a problem (exit $fuzz_status); see build-fuzz/artifacts/" >&2
    exit "$fuzz_status"
fi
exit "$ctest_status"
