#!/usr/bin/env bash
# Builds the game and starts it: a window when a display is available,
# headless otherwise. Arguments are passed to the game's engine options;
# file names in them are relative to the folder this is run from.
# QORV_JOBS sets the number of parallel build jobs (default: tools/jobs.sh).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
(
  cd "$here"
  tools/deps.sh
  jobs="$(tools/jobs.sh)"
  if [ ! -f build/build.ninja ]; then
    # The first build takes minutes: show its progress, one line a step.
    echo "Building the game for the first time (build/)..." >&2
    cmake --preset release >/dev/null
    cmake --build build -j "$jobs" | cat >&2
  else
    # Rebuilds stay quiet unless they fail; then the failing step is shown.
    cmake --build build -j "$jobs" >/dev/null || cmake --build build -j 1 >&2
  fi
)
args=("$@")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  case " $* " in *" --headless "*) ;; *) args=(--headless "${args[@]}") ;; esac
fi
exec "$here/build/bin/qorv" "${args[@]}"
