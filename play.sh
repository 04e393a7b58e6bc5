#!/usr/bin/env bash
# Builds the game and starts it: a window when a display is available,
# headless otherwise. Arguments are passed to the game's engine options;
# file names in them are relative to the folder this is run from.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
(
  cd "$here"
  tools/deps.sh
  [ -f build/build.ninja ] || cmake --preset release >/dev/null
  cmake --build build -j "$(tools/jobs.sh)" >/dev/null || cmake --build build -j 1
)
args=("$@")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  case " $* " in *" --headless "*) ;; *) args=(--headless "${args[@]}") ;; esac
fi
exec "$here/build/bin/qorv" "${args[@]}"
