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

# Process figures: start-up in pairs with the empty SDL2 program, peak
# memory headless and in a window, seeded play.
python3 - "$bin" "$out" <<'PY'
import json, os, resource, shutil, signal, subprocess, sys, tempfile, time
bin_dir, out = sys.argv[1], sys.argv[2]
game_bin, peer_bin = os.path.join(bin_dir, "qorv"), os.path.join(bin_dir, "qorv-bench-peer-sdl")

def timed(cmd, env=None):
    data = tempfile.mkdtemp()
    args = cmd + ([] if cmd[0] == peer_bin else ["--data-dir", data, "--platform-dir", data + "/platform"])
    t0 = time.perf_counter()
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    ms = (time.perf_counter() - t0) * 1000
    shutil.rmtree(data, ignore_errors=True)
    return ms

def median(v):
    v = sorted(v)
    return v[len(v) // 2]

bench = json.load(open(os.path.join(out, "bench.json")))
frames = 60
for b in bench["benchmarks"]:
    if b["name"].startswith("BM_StartToTitle") and "frames" in b:
        frames = int(b["frames"])
# Start to the title beside the empty SDL2 program: 15 pairs run one after
# the other (who goes first alternates), the median of the pairs' ratios.
game, peer, ratio = [], [], []
timed([game_bin, "--headless", f"--frames={frames}"])
timed([peer_bin])
for i in range(15):
    if i % 2 == 0:
        g = timed([game_bin, "--headless", f"--frames={frames}"]); p = timed([peer_bin])
    else:
        p = timed([peer_bin]); g = timed([game_bin, "--headless", f"--frames={frames}"])
    game.append(g); peer.append(p); ratio.append(g / p)

def peak_mb(cmd, env=None):
    data = tempfile.mkdtemp()
    r = subprocess.run(["/usr/bin/time", "-f", "%M"] + cmd + ["--data-dir", data, "--platform-dir", data + "/platform"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, env=env)
    shutil.rmtree(data, ignore_errors=True)
    if r.returncode != 0:
        return None
    return int(r.stderr.strip().splitlines()[-1]) / 1024

# Peak memory of a whole headless seeded play of six runs, alone in its process.
play_mb = peak_mb([game_bin, "--headless", "--autoplay", "--autoplay-runs", "6", "--seed", "1"])
title_mb = peak_mb([game_bin, "--headless", f"--frames={frames}"])
# And in a window through one run: Xvfb, SDL's software renderer.
window_mb, window_note = None, ""
if shutil.which("Xvfb"):
    display = next((n for n in range(91, 140) if not os.path.exists(f"/tmp/.X11-unix/X{n}")
                    and not os.path.exists(f"/tmp/.X{n}-lock")), None)
    if display is not None:
        xvfb = subprocess.Popen(["Xvfb", f":{display}", "-screen", "0", "1200x2500x24", "-nolisten", "tcp"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            for _ in range(100):
                if os.path.exists(f"/tmp/.X11-unix/X{display}"):
                    break
                time.sleep(0.05)
            env = dict(os.environ, DISPLAY=f":{display}", SDL_VIDEODRIVER="x11", QORV_RENDERER="software")
            window_mb = peak_mb([game_bin, "--autoplay", "--autoplay-runs", "1", "--seed", "1"], env)
            if window_mb is None:
                window_note = "the window run failed"
        finally:
            xvfb.send_signal(signal.SIGTERM)
            xvfb.wait()
    else:
        window_note = "no free display"
else:
    window_note = "no Xvfb (tools/deps.sh installs it)"

# Seeded headless play by the scripted player: simulated frames a second of
# CPU time (the machine is shared: wall time moves with its load), from the
# difference between one run and six runs, so start-up is left out; the
# median of 3.
def play(runs):
    data = tempfile.mkdtemp()
    log = os.path.join(data, "events.jsonl")
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run([game_bin, "--headless", "--autoplay", "--autoplay-runs", str(runs),
                    "--seed", "1", "--data-dir", data, "--platform-dir", os.path.join(data, "platform"),
                    "--event-log", log], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    last = 0
    for line in open(log):
        last = max(last, json.loads(line).get("frame", 0))
    shutil.rmtree(data, ignore_errors=True)
    return last, cpu
rates = []
for _ in range(3):
    (f1, c1), (f6, c6) = play(1), play(6)
    rates.append(((f6 - f1) / max(c6 - c1, 1e-6), f6 - f1))
rates.sort()
json.dump({"frames": frames, "start_ms": median(game), "peer_ms": median(peer), "start_ratio": median(ratio),
           "title_mb": title_mb, "play_mb": play_mb, "window_mb": window_mb, "window_note": window_note,
           "play_fps": rates[1][0], "play_frames": rates[1][1], "load": os.getloadavg()},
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
    print(f"{what:<52} {figure:>30}   {goal:<26} {verdict}")

def ok(cond):
    return "meets" if cond else "MISSES"

load = proc["load"]
print(f"load average {load[0]:.1f} {load[1]:.1f} {load[2]:.1f} on {os.cpu_count()} cores")
print(f"{'figure (in-process figures: CPU time)':<52} {'measured':>30}   {'goal':<26} verdict")
print("-" * 120)
s, p, r = proc["start_ms"], proc["peer_ms"], proc["start_ratio"]
row(f"start to title, headless ({proc['frames']} frames)", f"{s:.0f} ms", "60 ms", ok(s <= 60))
row("  beside the empty SDL2 program, 15 pairs", f"{p:.0f} ms, ratio {r:.2f}x", "game <= 2.5x peer", ok(r <= 2.5))
b = bench.get("BM_StartToTitle/iterations:10")
if b:
    row("start to title, in process", f"{ms(b):.0f} ms", "60 ms", ok(ms(b) <= 60))
for name, label, goal in (("BM_StepBattle/iterations:3000", "game step, busy battle frame", 0.05),
                          ("BM_StepTitle", "game step, idle title frame", None)):
    b = bench.get(name)
    if not b:
        continue
    med, p99 = b["median_ms"], b["p99_ms"]
    if goal:
        row(label, f"median {med:.3f} p99 {p99:.3f} ms", f"p99 {goal} ms", ok(p99 <= goal))
    else:
        row(label, f"median {med:.3f} p99 {p99:.3f} ms", "(no goal)", "")
for name, b in bench.items():
    m = re.match(r"BM_Decode/(\w+)", name)
    if not m:
        continue
    if "error_message" in b or "ratio" not in b:
        row(f"decode {m.group(1)}", b.get("error_message", "no figure")[:30], "<= 1.0x Thrift C++", "MISSES")
        continue
    row(f"decode {m.group(1)}, 15 pairs with Thrift C++", f"{b['ours_us']:.1f} us ({b['ratio']:.2f}x)",
        "<= 1.0x Thrift C++", ok(b["ratio"] <= 1.0))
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
for name, b in bench.items():
    m = re.match(r"BM_Screens/w:(\d+)/h:(\d+)", name)
    if not m:
        continue
    goal = 8 if m.group(1) == "750" else 12
    screens = {k[len("screen "):]: v for k, v in b.items() if k.startswith("screen ")}
    over = sorted(((v, k) for k, v in screens.items() if v > goal), reverse=True)
    row(f"every screen drawn, {m.group(1)}x{m.group(2)} ({len(screens)} screens)",
        f"worst {b.get('worst_ms', 0):.1f} ms, {len(over)} over", f"{goal} ms each", ok(not over and screens))
    for v, k in over[:8]:
        print(f"    {k[:70]:<70} {v:6.1f} ms")
def mb(v):
    return "not measured" if v is None else f"{v:.0f} MB"
row("peak memory, headless to the title", mb(proc["title_mb"]), "(no goal)", "")
row("peak memory, headless seeded play of 6 runs", mb(proc["play_mb"]), "30 MB",
    ok(proc["play_mb"] is not None and proc["play_mb"] <= 30))
row("peak memory, a window through a run (Xvfb)", mb(proc["window_mb"]) + (f" ({proc['window_note']})" if proc["window_note"] else ""),
    "60 MB", ok(proc["window_mb"] is not None and proc["window_mb"] <= 60))
row(f"seeded headless play ({proc['play_frames']} frames, CPU)", f"{proc['play_fps']:,.0f} frames/s", "30,000 frames/s",
    ok(proc["play_fps"] >= 30000))
per = {}
for n in (1000, 10000, 100000):
    b = bench.get(f"BM_FrameComponents/{n}")
    if b:
        per[n] = ms(b) * 1e6 / n
        row(f"engine frame, {n:,} live components", f"{ms(b):.3f} ms ({per[n]:.0f} ns each)", "(linear)", "")
if 1000 in per and 100000 in per:
    r = per[100000] / per[1000]
    row("  cost per component, 100,000 / 1,000", f"{r:.2f}x", "<= 1.2x", ok(r <= 1.2))
print("not measured: growth of start-up with 10x/100x tables")
PY
