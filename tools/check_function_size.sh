#!/usr/bin/env bash
# Lists every function in src/ and app/ longer than 80 lines (clang-tidy's readability-function-size,
# which counts the lines of the body). Tests and generated tables are not checked.
# Needs a configured build for compile_commands.json (default build/debug) and clang-tidy.
# Usage: tools/check_function_size.sh [BUILD_DIR] [-j N]; exits 1 when any function is too long.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/debug
jobs=8
while [ $# -gt 0 ]; do
  case "$1" in
    -j) jobs=$2; shift 2 ;;
    *) build=$1; shift ;;
  esac
done
if [ ! -f "$build/compile_commands.json" ]; then
  echo "no $build/compile_commands.json: configure a preset first (cmake --preset debug)" >&2
  exit 2
fi
config='{Checks: "-*,readability-function-size", WarningsAsErrors: "",
  CheckOptions: [{key: readability-function-size.LineThreshold, value: 80}]}'
mapfile -t files < <(git ls-files 'src/*.cpp' 'app/*.cpp')
out=$(printf '%s\n' "${files[@]}" |
  xargs -P "$jobs" -n 4 clang-tidy -p "$build" --quiet --config="$config" \
    --extra-arg=-Wno-unknown-warning-option 2>/dev/null |
  awk -v root="$PWD/" '
    /warning: function .* exceeds recommended size/ {
      split($0, p, ":"); where = p[1] ":" p[2]; sub(root, "", where)
      match($0, /function '"'"'[^'"'"']+'"'"'/); name = substr($0, RSTART + 10, RLENGTH - 11)
    }
    /note: [0-9]+ lines including/ && name != "" {
      match($0, /[0-9]+ lines/); print where ": " name " (" substr($0, RSTART, RLENGTH) ")"; name = ""
    }' | sort -u) || true  # clang-tidy also complains about g++-only flags; only its findings count
if [ -z "$out" ]; then
  echo "no function over 80 lines"
  exit 0
fi
echo "$out"
exit 1
