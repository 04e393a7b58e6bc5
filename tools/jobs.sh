#!/usr/bin/env bash
# How many compile jobs to run: QORV_JOBS when set (a whole number, 1 or
# more), else one a core but no more than one per 1.5 GiB of available
# memory (sanitizer builds of the tests are big).
if [ -n "${QORV_JOBS:-}" ]; then
  case "$QORV_JOBS" in
    ''|*[!0-9]*|0) echo "QORV_JOBS must be a whole number, 1 or more (it is \"$QORV_JOBS\")" >&2; exit 2 ;;
  esac
  echo "$QORV_JOBS"
  exit 0
fi
cores=$(nproc)
avail_kb=$(awk '/MemAvailable/ {print $2}' /proc/meminfo 2>/dev/null || echo 0)
by_mem=$(( avail_kb / 1572864 ))
[ "$by_mem" -lt 1 ] && by_mem=1
[ "$by_mem" -lt "$cores" ] && cores=$by_mem
echo "$cores"
