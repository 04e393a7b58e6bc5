#!/usr/bin/env bash
# Checks the sources' formatting, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test; then builds the game as
# ./play.sh does (release, -O2 warnings are errors there too) and runs each
# fuzz target for a short, bounded time.
# QORV_JOBS sets the number of parallel jobs (default: tools/jobs.sh).
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh
jobs="$(tools/jobs.sh)"

echo "== formatting"
tools/format.sh --check

[ -f build-asan/build.ninja ] || cmake --preset asan
cmake --build build-asan -j "$jobs"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-asan -j "${QORV_JOBS:-$(nproc)}" --output-on-failure --timeout 300

echo "== release build (play.sh)"
[ -f build/build.ninja ] || cmake --preset release >/dev/null
cmake --build build -j "$jobs"

echo "== fuzz targets, ${QORV_FUZZ_SECONDS:=15} s each"
[ -f build-fuzz/build.ninja ] || cmake --preset fuzz >/dev/null
# Only the fuzz targets and what they link: the rest of the preset is the
# game again, already built twice above.
mapfile -t targets < <(sed -n 's/^qorv_fuzz(\([a-z0-9_]*\).*/\1/p' fuzz/CMakeLists.txt)
cmake --build build-fuzz -j "$jobs" --target "${targets[@]}"
corpus="$(mktemp -d)"
trap 'rm -rf "$corpus"' EXIT
for name in "${targets[@]}"; do
  target="build-fuzz/bin/$name"
  mkdir -p "$corpus/$name"
  seeds=()
  [ -d "fuzz/corpus/${name#fuzz_}" ] && seeds=("fuzz/corpus/${name#fuzz_}")
  echo "-- $name"
  # New inputs go to a scratch folder; the seeds in fuzz/corpus are only read.
  # A failing input is kept as build-fuzz/crash-* (or leak-*, timeout-*).
  if ! "$target" "$corpus/$name" "${seeds[@]}" -max_total_time="$QORV_FUZZ_SECONDS" -rss_limit_mb=2048 -timeout=10 \
       -artifact_prefix=build-fuzz/ >"$corpus/$name.log" 2>&1; then
    tail -n 60 "$corpus/$name.log" >&2
    echo "$name failed; its input is in build-fuzz/" >&2
    exit 1
  fi
  tail -n 2 "$corpus/$name.log"
done
