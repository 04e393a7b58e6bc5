#!/usr/bin/env bash
# The save files under kills and failing disks.
#
#   tools/kill_drill.sh [N]   (default 1000)
#
# 1. A child saves in a loop (the player's save, and the pause: snapshot, then
#    the player's save with the unfinished-run flag) and is killed (SIGKILL)
#    at a random instant, N times. After each kill a fresh start must load the
#    last save the child finished or the one it was writing, never an older
#    one and never a new player; a save that says a run is unfinished must
#    find its snapshot.
# 2. Every step of a save (open, write, fsync, rename, unlink) in turn fails
#    with ENOSPC, EIO or EROFS, or the process ends there, both for the
#    player's save alone and for the pause. A save that reports failure must
#    leave the old state; one that reports success the new.
# 3. Both again for the earlier meta game's team slot file.
# 4. The cloud save's stand-in store (its index and files in the platform
#    folder): a child replaces one cloud file in a loop and is killed at a
#    random instant, N times; a fresh login must list that one file and load
#    the last content stored or the one being written.
# 5. A payment against the loopback order server: a child buys 60 gold and is
#    killed (SIGKILL) at each step of the paid order in turn (paid, query,
#    granted, removed); a fresh start must grant it exactly once and keep no
#    order.
#
# The drill program is $QORV_KILL_DRILL, else build-asan/bin/qorv-kill-drill
# (built when missing). Needs no root and no mount.
set -euo pipefail
cd "$(dirname "$0")/.."
kills="${1:-1000}"
bin="${QORV_KILL_DRILL:-build-asan/bin/qorv-kill-drill}"
if [ ! -x "$bin" ]; then
  cmake --build build-asan -j "$(tools/jobs.sh)" --target qorv-kill-drill >/dev/null
fi
work="$(mktemp -d)"
server=""
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$work"' EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"

fail() { echo "kill drill: $*" >&2; exit 1; }

# --- 1: kills at random instants ---
# $1: what is saved (for the messages); $2: the drill program's words that
# save in a loop ("loop", "--team loop", "cloud-loop"); $3: those that check
# a fresh start ("check", ...).
kills_drill() {
local what="$1" loop="$2" check="$3"
dir="$work/kills-${loop// /}"
mkdir -p "$dir"
known=0        # the count a fresh start last found
saves=0
start=$SECONDS
for ((i = 1; i <= kills; i++)); do
  out="$work/loop.out"
  : >"$out"
  "$bin" $loop "$dir" >"$out" 2>"$work/loop.err" &
  pid=$!
  # Wait for the first finished save, then kill somewhere in the saves after it.
  for ((w = 0; w < 2000; w++)); do
    [ -s "$out" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.005
  done
  sleep "0.0$((RANDOM % 30))"
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null && fail "$what: the saving child ended by itself: $(cat "$work/loop.err")"
  last="$(tail -n 2 "$out" | grep -E '^[0-9]+$' | tail -n 1 || true)"
  low="${last:-$known}"
  [ "$low" -ge "$known" ] || fail "$what, kill $i: the child printed $low below the known $known"
  found="$("$bin" $check "$dir" "$low" $((low + 1)) 2>"$work/check.err")" ||
    fail "$what, kill $i (last finished save $low): $(cat "$work/check.err")"
  saves=$((saves + found - known))
  known="$found"
done
echo "kills ($what): $kills kills during $saves saves, nothing lost ($((SECONDS - start)) s)"
}

# --- 2: each step of a save fails, or the process ends there ---
# $1: the drill program's file flag ("" for the player's save, --team); $2:
# its name; $3: the save counts to fault the next save after.
steps_drill() {
local flag="$1" what="$2" counts="$3"
faults=0
for n in $counts; do  # 2: the next save is the player's alone; 3: the next is a pause
  for step in open write fsync rename unlink; do
    for how in ENOSPC EIO EROFS exit; do
      dir="$work/step$flag-$n-$step-$how"
      mkdir -p "$dir"
      said="$("$bin" $flag step "$dir" "$n" "$step" "$how" 2>"$work/step.err")" ||
        fail "$step/$how after save $n: $(cat "$work/step.err")"
      case "$said" in
        "ok "*) low=$((n + 1)); high=$((n + 1)) ;;
        # A pause whose snapshot failed still saves the player's data (without
        # the flag): either count is whole.
        "failed "*) low=$n; high=$(( n % 2 == 1 ? n + 1 : n )) ;;
        "") low=$n; high=$((n + 1)) ;;  # the process ended at the step
        *) fail "$step/$how after save $n: unexpected answer '$said'" ;;
      esac
      case "$said" in *missed) fail "$step/$how after save $n: the save never reached that step" ;; esac
      "$bin" $flag check "$dir" "$low" "$high" >/dev/null 2>"$work/check.err" ||
        fail "$step/$how after save $n (the save said '${said:-nothing}'): $(cat "$work/check.err")"
      faults=$((faults + 1))
    done
  done
done
echo "steps ($what): $faults failed or ended steps, each left the old or the new state"
}

kills_drill "player's save" loop check
steps_drill "" "player's save" "2 3"
kills_drill "team slot" "--team loop" "--team check"
steps_drill --team "team slot" "2"
# --- 4: kills while the cloud store writes ---
kills_drill "cloud store" cloud-loop cloud-check
# --- 5: a kill at each step of a payment ---
"$bin" pay-server "$work/pay-url" 2>"$work/pay-server.err" &
server=$!
for ((w = 0; w < 2000; w++)); do
  [ -s "$work/pay-url" ] && break
  kill -0 "$server" 2>/dev/null || fail "the order server did not start: $(cat "$work/pay-server.err")"
  sleep 0.005
done
url="$(cat "$work/pay-url")"
for step in paid query granted removed; do
  dir="$work/pay-$step"
  mkdir -p "$dir"
  status=0
  "$bin" pay "$dir" "$url" "$step" >/dev/null 2>"$work/pay.err" || status=$?
  [ "$status" -eq 137 ] || fail "payment, kill at $step: the child ended with $status: $(cat "$work/pay.err")"
  "$bin" pay-check "$dir" "$url" >/dev/null 2>"$work/check.err" ||
    fail "payment, killed at $step: $(cat "$work/check.err")"
done
kill "$server" 2>/dev/null || true
wait "$server" 2>/dev/null || true
server=""
echo "payment: killed at each of 4 steps, each order granted once and none left kept"
