#!/usr/bin/env bash
# Builds the libFuzzer targets (the fuzz preset: clang, ASan+UBSan) and runs each for SECONDS
# (default 30) on its seed corpus: the shipped scenes and templates, the test fixtures and
# scenario scripts, and tests/fuzz/corpus. New inputs go to build/fuzz/corpus/<target> (kept
# between runs); a crash leaves its input in build/fuzz/findings/ and fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"
out=build/fuzz
mkdir -p "$out/findings"
export LSAN_OPTIONS="suppressions=$PWD/tests/fuzz/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
run() {
  local target=$1 dict=$2
  shift 2
  mkdir -p "$out/corpus/$target"
  echo "== $target (${seconds} s) =="
  # -close_fd_mask=1: the driver's dumps on stdout would only slow the run down.
  "$out/tests/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
    -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$out/findings/$target-" \
    ${dict:+-dict="$dict"} "$out/corpus/$target" "$@"
}
run fuzz_scene tests/fuzz/scene.dict tests/fuzz/corpus/scene assets/scenes assets/templates \
  tests/fixtures
run fuzz_build_list tests/fuzz/scene.dict tests/fuzz/corpus/build_list tests/fixtures
run fuzz_settings tests/fuzz/scene.dict tests/fuzz/corpus/settings
run fuzz_script tests/fuzz/script.dict tests/fuzz/corpus/script tests/scenarios
run fuzz_model "" tests/fixtures/models
