#!/usr/bin/env bash
# How many compile jobs this machine can take: one a core, but no more than
# one per 1.5 GiB of available memory (sanitizer builds of the tests are big).
cores=$(nproc)
avail_kb=$(awk '/MemAvailable/ {print $2}' /proc/meminfo 2>/dev/null || echo 0)
by_mem=$(( avail_kb / 1572864 ))
[ "$by_mem" -lt 1 ] && by_mem=1
[ "$by_mem" -lt "$cores" ] && cores=$by_mem
echo "$cores"
