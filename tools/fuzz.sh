#!/usr/bin/env bash
# Runs every fuzz target for SECONDS each (default 600) and keeps the inputs
# that reach new code in the target's seed folder, fuzz/corpus/<name>.
#
#   tools/fuzz.sh [SECONDS]
#
# A failing input is kept as build-fuzz/crash-* (or leak-*, timeout-*, oom-*)
# and the script stops there. QORV_JOBS sets the number of parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-600}"
jobs="$(tools/jobs.sh)"
[ -f build-fuzz/build.ninja ] || cmake --preset fuzz >/dev/null
mapfile -t targets < <(sed -n 's/^qorv_fuzz(\([a-z0-9_]*\).*/\1/p' fuzz/CMakeLists.txt)
cmake --build build-fuzz -j "$jobs" --target "${targets[@]}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for name in "${targets[@]}"; do
  target="build-fuzz/bin/$name"
  seeds="fuzz/corpus/${name#fuzz_}"
  mkdir -p "$seeds" "$work/$name"
  echo "-- $name, $seconds s"
  if ! "$target" "$work/$name" "$seeds" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
       -artifact_prefix=build-fuzz/ >"$work/$name.log" 2>&1; then
    tail -n 60 "$work/$name.log" >&2
    echo "$name failed; its input is in build-fuzz/" >&2
    exit 1
  fi
  grep -E '^#[0-9]+ +DONE' "$work/$name.log" | tail -n 1
  # Only the inputs that add coverage to the seeds are kept.
  before="$(ls "$seeds" | wc -l)"
  "$target" -merge=1 "$seeds" "$work/$name" >"$work/$name.merge.log" 2>&1
  echo "   seeds: $before -> $(ls "$seeds" | wc -l)"
done
