#!/usr/bin/env bash
# Builds the fuzz target of the web-service answer reader with clang and libFuzzer (AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs it for a bounded time from the seed corpus of real answers
# in fuzz/corpus/tsonuc. Ends non-zero on a crash, a sanitizer report or a hang (an input that
# takes longer than 10 s); the input is left in build-fuzz/artifacts/.
#   TARVO_FUZZ_SECONDS   run time, default 60
set -euo pipefail
cd "$(dirname "$0")/.."
# clang and its libFuzzer runtime, only for this script
bash scripts/deps.sh clang libclang-rt-dev

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DTARVO_FUZZ=ON \
    -DTARVO_WERROR=OFF "${launcher[@]}" >/dev/null
cmake --build build-fuzz --target fuzz_tsonuc -j"$(nproc)"

# new inputs go to a scratch corpus; the seeds in the repository stay as they are
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p build-fuzz/artifacts
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
build-fuzz/fuzz/fuzz_tsonuc -max_total_time="${TARVO_FUZZ_SECONDS:-60}" -timeout=10 -rss_limit_mb=2048 \
    -max_len=262144 -dict=fuzz/tsonuc.dict -artifact_prefix=build-fuzz/artifacts/ -print_final_stats=1 \
    "$work" fuzz/corpus/tsonuc
