#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehavior-
# Sanitizer) in ./build-fuzz and runs each of them for a while:
#
#   ./scripts/fuzz.sh [seconds-per-target]      (default 60)
#
# New inputs collect in build-fuzz/corpus/<target>; a crash leaves its input
# in build-fuzz/artifacts/ and makes the script fail. Exits with 77 when clang
# or its libFuzzer runtime is missing.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
SECONDS_PER_TARGET="${1:-60}"
BUILD="${HALVIEN_FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"
JOBS="${HALVIEN_JOBS:-2}"
TARGETS=(fuzz_listfile fuzz_userfile fuzz_wavefile fuzz_transport fuzz_download fuzz_import fuzz_dbreaders fuzz_devdat)

if ! command -v clang++ >/dev/null 2>&1; then
    echo "fuzz.sh: clang++ not found; fuzzing skipped" >&2
    exit 77
fi
probe_dir="$(mktemp -d)"
trap 'rm -rf "$probe_dir"' EXIT
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' >"$probe_dir/probe.cpp"
if ! clang++ -fsanitize=fuzzer,address,undefined "$probe_dir/probe.cpp" -o "$probe_dir/probe" >/dev/null 2>&1; then
    echo "fuzz.sh: clang++ has no libFuzzer/sanitizer runtime (Debian: libclang-rt-dev); fuzzing skipped" >&2
    exit 77
fi

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DHALVIEN_BUILD_FUZZERS=ON -DHALVIEN_BUILD_TESTS=OFF -DHALVIEN_BUILD_TOOLS=ON >/dev/null
cmake --build "$BUILD" --target halvien_fuzzers -j "$JOBS"

mkdir -p "$BUILD/artifacts"
export QT_QPA_PLATFORM=offscreen
for target in "${TARGETS[@]}"; do
    corpus="$BUILD/corpus/$target"
    mkdir -p "$corpus"
    case "$target" in
        fuzz_transport) max_len=24576 ;;
        # A small monitor or download folder with a few wave files.
        fuzz_download | fuzz_import) max_len=16384 ;;
        *) max_len=8192 ;;
    esac
    echo "== $target: ${SECONDS_PER_TARGET} s"
    log="$BUILD/artifacts/$target.log"
    status=0
    "$BUILD/tests/fuzz/$target" "$corpus" "$ROOT/tests/fuzz/seeds/$target" \
        -max_total_time="$SECONDS_PER_TARGET" -timeout=20 -rss_limit_mb=2048 -max_len="$max_len" \
        -artifact_prefix="$BUILD/artifacts/$target-" -print_final_stats=1 >"$log" 2>&1 || status=$?
    grep -E "stat::number_of_executed_units|stat::new_units_added|ERROR|SUMMARY|Test unit written" "$log" || true
    if [ "$status" -ne 0 ]; then
        tail -n 60 "$log" >&2
        echo "fuzz.sh: $target failed (exit $status); log and input in $BUILD/artifacts/" >&2
        exit 1
    fi
done
echo "fuzz.sh: no crash in ${#TARGETS[@]} targets"
