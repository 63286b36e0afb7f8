#!/usr/bin/env bash
# Writes tests/fixtures/stores/saved/store.db: a store holding every kind of stored key, written by
# the game itself through the driver. Usage: tools/store_fixture/make.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/../.."
game="${1:-build/debug}/toyhunt"
out=tests/fixtures/stores/saved
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
run() { "$game" --headless --data-dir "$work" "$@" >/dev/null; }
run --script tools/store_fixture/progress.txt
run --build tests/fixtures/host/build.json --script tools/store_fixture/unlocks.txt
run --build tests/fixtures/rewards/build.json --clock 2024-10-25T10:00:00+08:00 \
  --script tools/store_fixture/rewards.txt
mkdir -p "$out"
rm -f "$out/store.db"
# One self-contained file: the write-ahead log folded in.
sqlite3 "$work/store.db" "VACUUM INTO '$PWD/$out/store.db'"
sqlite3 "$out/store.db" "SELECT key, typeof(value), value FROM entries ORDER BY key" >"$out/entries.txt"
