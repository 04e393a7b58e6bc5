#!/usr/bin/env bash
# Seeded whole runs by the scripted player under ASan and UBSan.
#
#   tools/soak.sh [RUNS] [FIRST]   (default 100 runs, seeds FIRST.., FIRST 1)
#
# Each seed plays one run from the title to its end in its own data folder
# (build-asan's game, built when missing); any sanitizer report, a non-zero
# exit or a run that does not finish fails the soak. QORV_JOBS sets how many
# runs go at once. The failing seed's log is kept as build-asan/soak-<seed>.log.
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-100}"
first="${2:-1}"
case "$runs$first" in *[!0-9]*) echo "usage: tools/soak.sh [RUNS] [FIRST]" >&2; exit 2 ;; esac
jobs="$(tools/jobs.sh)"
bin="${QORV_GAME:-build-asan/bin/qorv}"
if [ ! -x "$bin" ]; then
  [ -f build-asan/build.ninja ] || cmake --preset asan >/dev/null
  cmake --build build-asan -j "$jobs" --target qorv >/dev/null
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# A copy, so that a rebuild during the soak does not pull the game away.
cp "$bin" "$work/qorv"
bin="$work/qorv"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:halt_on_error=1:abort_on_error=0"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-}:halt_on_error=1:print_stacktrace=1"

one() {
  local seed="$1" dir="$work/$1"
  mkdir -p "$dir"
  if ! "$bin" --headless --autoplay --seed "$seed" --data-dir "$dir/data" --platform-dir "$dir/platform" \
       --event-log "$dir/events.jsonl" >"$dir/log" 2>&1 ||
     grep -qE 'ERROR: (Address|Leak|Undefined)Sanitizer|runtime error:' "$dir/log"; then
    cp "$dir/log" "build-asan/soak-$seed.log"
    echo "seed $seed failed (build-asan/soak-$seed.log)"
    return 1
  fi
  rm -rf "$dir"
}
export -f one
export bin work

start=$SECONDS
if seq "$first" $((first + runs - 1)) | xargs -P "$jobs" -I{} bash -c 'one {}'; then
  echo "soak: $runs seeded runs from seed $first, no report ($((SECONDS - start)) s)"
else
  echo "soak: failed" >&2
  exit 1
fi
