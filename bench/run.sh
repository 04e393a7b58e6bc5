#!/usr/bin/env bash
# Builds the bench preset, runs the benchmarks and prints each figure beside
# its goal (and its ratio to a peer where there is one). Run by hand; the
# machine's load moves absolute times, ratios within one run less so.
#   bench/run.sh [--benchmark_filter=REGEX]   (extra arguments go to qorv-bench)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
jobs="${QORV_JOBS:-$(tools/jobs.sh)}"
[ -f build-bench/build.ninja ] || cmake --preset bench >/dev/null
cmake --build build-bench -j "$jobs" --target qorv-bench qorv-bench-peer-sdl qorv >/dev/null ||
  cmake --build build-bench -j 1 --target qorv-bench qorv-bench-peer-sdl qorv
bin="$here/build-bench/bin"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

"$bin/qorv-bench" --benchmark_format=json --benchmark_out="$out/bench.json" \
  --benchmark_out_format=json "$@" >/dev/null 2>"$out/bench.log" || { cat "$out/bench.log" >&2; exit 1; }

# Process figures: start-up beside the empty SDL2 program, peak memory.
python3 - "$bin" "$out" <<'PY'
import json, os, resource, subprocess, sys, tempfile, time
bin_dir, out = sys.argv[1], sys.argv[2]

def run(cmd, n):
    """Median wall time (ms) of n runs, and the largest peak RSS (MB)."""
    times = []
    for _ in range(n):
        data = tempfile.mkdtemp()
        t0 = time.perf_counter()
        subprocess.run(cmd + ([] if "peer" in cmd[0] else ["--data-dir", data, "--platform-dir", data + "/platform"]), check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times.append((time.perf_counter() - t0) * 1000)
        subprocess.run(["rm", "-rf", data])
    times.sort()
    return times[len(times) // 2]

bench = json.load(open(os.path.join(out, "bench.json")))
frames = 60
for b in bench["benchmarks"]:
    if b["name"].startswith("BM_StartToTitle") and "frames" in b:
        frames = int(b["frames"])
game = run([os.path.join(bin_dir, "qorv"), "--headless", f"--frames={frames}"], 7)
peer = run([os.path.join(bin_dir, "qorv-bench-peer-sdl")], 7)
# Peak memory of one headless run to the title, alone in its own process.
mem_dir = tempfile.mkdtemp()
mem_run = subprocess.run(["/usr/bin/time", "-f", "%M", os.path.join(bin_dir, "qorv"), "--headless",
                          f"--frames={frames}", "--data-dir", mem_dir, "--platform-dir", mem_dir + "/platform"],
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, check=True)
peak_mb = int(mem_run.stderr.strip().splitlines()[-1]) / 1024
# Seeded headless play by the scripted player: simulated frames a second of
# CPU time (the machine is shared: wall time moves with its load), from the
# difference between one run and six runs, so start-up is left out; the
# median of 3.
def play(runs):
    data = tempfile.mkdtemp()
    log = os.path.join(data, "events.jsonl")
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run([os.path.join(bin_dir, "qorv"), "--headless", "--autoplay", "--autoplay-runs", str(runs),
                    "--seed", "1", "--data-dir", data, "--platform-dir", os.path.join(data, "platform"),
                    "--event-log", log], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    last = 0
    for line in open(log):
        last = max(last, json.loads(line).get("frame", 0))
    subprocess.run(["rm", "-rf", data])
    return last, cpu
rates = []
for _ in range(3):
    (f1, c1), (f6, c6) = play(1), play(6)
    rates.append(((f6 - f1) / max(c6 - c1, 1e-6), f6 - f1))
rates.sort()
json.dump({"frames": frames, "start_ms": game, "peer_ms": peer, "peak_mb": peak_mb,
           "play_fps": rates[1][0], "play_frames": rates[1][1]},
          open(os.path.join(out, "process.json"), "w"))
PY

python3 - "$out" <<'PY'
import json, os, re, sys
out = sys.argv[1]
bench = {b["name"]: b for b in json.load(open(os.path.join(out, "bench.json")))["benchmarks"]
         if b.get("run_type", "iteration") == "iteration"}
proc = json.load(open(os.path.join(out, "process.json")))

def ms(b):
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b.get("time_unit", "ns")]
    # CPU time of the one thread: on a shared machine it moves less than wall time.
    return b["cpu_time"] * scale

def row(what, figure, goal, verdict):
    print(f"{what:<48} {figure:>28}   {goal:<24} {verdict}")

def ok(cond):
    return "meets" if cond else "MISSES"

print(f"{'figure (in-process figures: CPU time)':<48} {'measured':>28}   {'goal':<24} verdict")
print("-" * 112)
s, p = proc["start_ms"], proc["peer_ms"]
row(f"start to title, headless ({proc['frames']} frames)", f"{s:.0f} ms", "60 ms", ok(s <= 60))
row("  empty SDL2 program (peer)", f"{p:.0f} ms ({s / p:.2f}x)", "game <= 2.5x peer", ok(s <= 2.5 * p))
b = bench.get("BM_StartToTitle/iterations:10")
if b:
    row("start to title, in process", f"{ms(b):.0f} ms", "60 ms", ok(ms(b) <= 60))
for name, label, goal in (("BM_StepBattle/iterations:3000", "game step, busy battle frame", (0.05, 0.3)),
                          ("BM_StepTitle", "game step, idle title frame", None)):
    b = bench.get(name)
    if not b:
        continue
    med, p99 = b["median_ms"], b["p99_ms"]
    if goal:
        row(label, f"median {med:.3f} p99 {p99:.3f} ms", f"median {goal[0]} p99 {goal[1]} ms",
            ok(med <= goal[0] and p99 <= goal[1]))
    else:
        row(label, f"median {med:.3f} p99 {p99:.3f} ms", "(no goal)", "")
for name, b in bench.items():
    m = re.match(r"BM_Ours/(\w+)", name)
    if not m:
        continue
    m = re.match(r"BM_Ours/((\w+))", name)
    peer = bench.get("BM_Thrift/" + m.group(1))
    if "error_message" in b or not peer:
        row(f"decode {m.group(2)}", b.get("error_message", "no peer"), "<= 1.0x Thrift C++", "MISSES")
        continue
    r = ms(b) / ms(peer)
    row(f"decode {m.group(2)} (same values as Thrift C++)", f"{ms(b) * 1000:.1f} us ({r:.2f}x)",
        "<= 1.0x Thrift C++", ok(r <= 1.0))
idx, scan = bench.get("BM_GetDataLastRow/scan:0"), bench.get("BM_GetDataLastRow/scan:1")
if idx and scan:
    row("look-up by id, last of 10,000 rows", f"{ms(idx) * 1e6:.0f} ns (scan {ms(scan) * 1e6:.0f} ns)", "(no goal)", "")
for name, b in bench.items():
    m = re.match(r"BM_Draw/battle:(\d)/w:(\d+)/h:(\d+)", name)
    if not m:
        continue
    goal = 8 if m.group(2) == "750" else 12
    screen = "battle" if m.group(1) == "1" else "title"
    row(f"drawn frame, {screen} {m.group(2)}x{m.group(3)}", f"{ms(b):.1f} ms", f"{goal} ms", ok(ms(b) <= goal))
row("peak memory, headless to the title", f"{proc['peak_mb']:.0f} MB", "30 MB", ok(proc["peak_mb"] <= 30))
row(f"seeded headless play ({proc['play_frames']} frames, CPU)", f"{proc['play_fps']:,.0f} frames/s", "20,000 frames/s",
    ok(proc["play_fps"] >= 20000))
per = {}
for n in (1000, 10000):
    b = bench.get(f"BM_FrameComponents/{n}")
    if b:
        per[n] = ms(b) * 1e6 / n
        row(f"engine frame, {n:,} live components", f"{ms(b):.3f} ms ({per[n]:.0f} ns each)", "(linear)", "")
if len(per) == 2:
    r = per[10000] / per[1000]
    row("  cost per component, 10,000 / 1,000", f"{r:.2f}x", "<= 1.5x (linear)", ok(r <= 1.5))
print("not measured: peak memory in a window (needs a display), growth of start-up with 10x/100x tables")
PY
