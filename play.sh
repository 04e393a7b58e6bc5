#!/usr/bin/env bash
# Builds the game and starts it: a window when a display is available,
# headless otherwise. Arguments are passed to the game's engine options.
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh
[ -f build/build.ninja ] || cmake --preset release >/dev/null
cmake --build build -j "$(nproc)" >/dev/null || cmake --build build -j 1
args=("$@")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  case " $* " in *" --headless "*) ;; *) args=(--headless "${args[@]}") ;; esac
fi
exec build/bin/qorv "${args[@]}"
