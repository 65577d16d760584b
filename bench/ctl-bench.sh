#!/usr/bin/env bash
# The command line tmx810ctl against the virtual module at 9600 bit/s with its bytes paced, beside mbpoll
# in the same run. Prints rows "ROW<TAB>what<TAB>figure<TAB>goal" for scripts/bench.
#
#   bench/ctl-bench.sh BUILD_DIR [--runs N] [--samples N]
#
#   --runs N      one-shot reads by each program, taken in turns (default 30)
#   --samples N   samples of the watch (default 200)
#
# Wall time comes from the shell's microsecond clock around each process, CPU time (user + system) from
# the shell's accounting of its children, which counts whole milliseconds: the CPU rows are means.
# Start-up alone is timed by bench_spawn_time (bench/SpawnTime.cpp): the shell's own fork would add as
# much as the start-up it times.
set -euo pipefail

build=${1:?"usage: bench/ctl-bench.sh BUILD_DIR [--runs N] [--samples N]"}
shift
runs=30
samples=200
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=${2:?"--runs needs a number"}; shift 2 ;;
    --samples) samples=${2:?"--samples needs a number"}; shift 2 ;;
    *) echo "bench/ctl-bench.sh: unknown option '$1'" >&2; exit 2 ;;
  esac
done

ctl=$build/ctl/tmx810ctl
work=$(mktemp -d)
trap '[ -n "$sims" ] && kill $sims 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT

. "$(dirname "$0")/rows.sh"

# start_sim NAME ARGUMENTS...: a virtual module, not quiet (its log gives the turnaround); its device in
# $device, its process added to $sims.
sims=""
start_sim() {
  local name=$1
  shift
  "$build/sim/tmx810-sim" --no-stdin "$@" >"$work/$name.out" 2>"$work/$name.log" &
  sims="$sims $!"
  device=""
  for _ in $(seq 100); do
    device=$(grep -m1 -E '^(/|tcp://)' "$work/$name.out" || true)
    [ -n "$device" ] && return 0
    sleep 0.1
  done
  echo "bench/ctl-bench.sh: tmx810-sim named no device" >&2
  exit 1
}
start_sim tcp --tcp 127.0.0.1:0
tcp_device=$device
start_sim sim

# timed NAME COMMAND...: one whole process; appends "wall_ms cpu_ms" to NAME.times. Fails with what the
# command said when it fails.
timed() {
  local name=$1 start end cpu
  shift
  local TIMEFORMAT='%3U %3S'
  cpu=$({ time { start=$EPOCHREALTIME; "$@" >"$work/out" 2>"$work/err" || {
    echo "bench/ctl-bench.sh: $* failed:" >&2; cat "$work/err" >&2; exit 1; }; end=$EPOCHREALTIME;
    echo "$start $end" >"$work/clock"; }; } 2>&1) || exit 1
  read -r start end <"$work/clock"
  awk -v s="$start" -v e="$end" -v c="$cpu" \
    'BEGIN {split(c, t, " "); printf "%.3f %.3f\n", (e - s) * 1000, (t[1] + t[2]) * 1000}' >>"$work/$name.times"
}
wall() { cut -d' ' -f1 "$work/$1.times"; }
cpu() { cut -d' ' -f2 "$work/$1.times"; }

# (a) One read of the eight temperatures as one whole process, each program in turn, and tmx810ctl's
# read of a virtual module behind a serial server (RTU over TCP) beside its read on the pseudo-terminal.
tool_read=("$ctl" read temps --port "$device")
mbpoll_read=(mbpoll -m rtu -a 1 -b 9600 -P none -s 1 -t 4 -r 41 -c 8 -1 "$device")
timed warm "${tool_read[@]}"
timed warm "${mbpoll_read[@]}"
timed warm "$ctl" read temps --port "$tcp_device"
for _ in $(seq "$runs"); do
  timed tool "${tool_read[@]}"
  timed mbpoll "${mbpoll_read[@]}"
  timed tcp "$ctl" read temps --port "$tcp_device"
  "$build/bench/bench_spawn_time" "$ctl" --version >>"$work/version.ms"
  "$build/bench/bench_spawn_time" /bin/true >>"$work/true.ms"
done
tool_wall=$(wall tool | median)
mb_wall=$(wall mbpoll | median)
tool_cpu=$(cpu tool | mean)
mb_cpu=$(cpu mbpoll | mean)
wall_ratio=$(awk -v a="$tool_wall" -v b="$mb_wall" 'BEGIN {printf "%.2f", a / b}')
row "tmx810ctl read temps, one whole process at 9600 bit/s: wall time (median of $runs)" \
  "$(printf 'median %.1f (%s) ms' "$tool_wall" "$(wall tool | spread)")"
row "  mbpoll -r 41 -c 8 -1, the same eight registers, one whole process, in turns with it" \
  "$(printf 'median %.1f (%s) ms' "$mb_wall" "$(wall mbpoll | spread)")"
row "  tmx810ctl / mbpoll, wall time (medians)" "$wall_ratio" "<= 0.75$(verdict "$wall_ratio <= 0.75")"
row "  CPU time, user + system (mean of $runs, whole ms each): tmx810ctl, mbpoll" \
  "$(printf '%.2f ms, %.2f ms' "$tool_cpu" "$mb_cpu")"
cpu_ratio=$(awk -v a="$tool_cpu" -v b="$mb_cpu" 'BEGIN {printf "%.2f", a / b}')
row "  tmx810ctl / mbpoll, CPU time (means)" "$cpu_ratio" "<= 1.5$(verdict "$cpu_ratio <= 1.5")"
tcp_wall=$(wall tcp | median)
row "  tmx810ctl read temps over RTU over TCP (tmx810-sim --tcp on 127.0.0.1), one whole process, in turns" \
  "$(printf 'median %.1f (%s) ms' "$tcp_wall" "$(wall tcp | spread)")"
tcp_ratio=$(awk -v a="$tcp_wall" -v b="$tool_wall" 'BEGIN {printf "%.2f", a / b}')
row "  RTU over TCP / the pseudo-terminal, wall time (medians)" "$tcp_ratio" "<= 1.2$(verdict "$tcp_ratio <= 1.2")"
version_ms=$(median <"$work/version.ms")
row "  start-up and exit alone, spawned by bench_spawn_time: tmx810ctl --version, /bin/true (medians of $runs)" \
  "$(printf '%.2f ms, %.2f ms' "$version_ms" "$(median <"$work/true.ms")")" \
  "tmx810ctl <= 2 ms$(verdict "$version_ms <= 2")"

# (b) One watch as fast as the line allows, every frame traced: the time from one request going out to
# the next, for the eight channels (8 + 21 bytes) and the module's own temperature (8 + 7 bytes).
# watch_all NAME: the watch on $device into NAME.csv and NAME.trace; fails unless every sample was read.
watch_all() {
  "$ctl" watch --port "$device" --interval 0 --count "$samples" --format csv --trace \
    >"$work/$1.csv" 2>"$work/$1.trace"
  [ "$(grep -c ',ok,' "$work/$1.csv")" -eq "$samples" ] || {
    echo "bench/ctl-bench.sh: the watch ($1) did not read every sample:" >&2
    tail -5 "$work/$1.csv" "$work/$1.trace" >&2
    exit 1
  }
}
log_from=$(wc -l <"$work/sim.log")
watch_all watch
channels="01 03 00 28 00 08"
own="01 03 00 05 00 01"
# cycles KIND [TRACE]: for each request of KIND, ms from it going out to the next request going out.
cycles() {
  awk -v kind="$1" '$2 == "->" {
      split(substr($1, 12, 12), hms, ":"); t = (hms[1] * 3600 + hms[2] * 60 + hms[3]) * 1000
      if (last != "") print t - at
      last = index($0, kind) ? kind : ""; at = t
    }' "${2:-$work/watch.trace}"
}
# turnaround KIND: the module's, from its log (whole ms): the request of KIND taken to its reply sent.
turnaround() {
  tail -n +"$((log_from + 1))" "$work/sim.log" |
    awk -v kind="$1" '$2 == "rx" {rx = index($0, kind) ? $1 : ""; next}
                      $2 == "tx" && rx != "" {print ($1 - rx) * 1000; rx = ""}' | median
}
char_ms=$(awk 'BEGIN {print 10 / 9600 * 1000}')
ch_turn=$(turnaround "$channels")
own_turn=$(turnaround "$own")
ch_floor=$(awk -v c="$char_ms" -v t="$ch_turn" 'BEGIN {print 29 * c + t}')
own_floor=$(awk -v c="$char_ms" -v t="$own_turn" 'BEGIN {print 15 * c + t}')
ch_cycle=$(cycles "$channels" | mean)
own_cycle=$(cycles "$own" | mean)
per_sample=$(awk -v a="$ch_cycle" -v b="$own_cycle" 'BEGIN {print a + b}')
sample_floor=$(awk -v a="$ch_floor" -v b="$own_floor" 'BEGIN {print a + b}')
ch_ratio=$(awk -v a="$ch_cycle" -v b="$ch_floor" 'BEGIN {printf "%.2f", a / b}')
own_ratio=$(awk -v a="$own_cycle" -v b="$own_floor" 'BEGIN {printf "%.2f", a / b}')
sample_ratio=$(awk -v a="$per_sample" -v b="$sample_floor" 'BEGIN {printf "%.2f", a / b}')
row "tmx810ctl watch --interval 0 --trace, $samples samples: request out to next request out (mean)" ""
row "  eight channels: floor 8 + 21 B $(printf '%.1f' "$(awk -v c="$char_ms" 'BEGIN {print 29 * c}')") ms + turnaround $(printf '%.1f' "$ch_turn") ms (sim's log, median) = $(printf '%.1f' "$ch_floor") ms" \
  "$(printf '%.1f ms (median %s, whole ms), %s of the floor' "$ch_cycle" "$(cycles "$channels" | median)" "$ch_ratio")" \
  "<= 1.1$(verdict "$ch_ratio <= 1.1")"
row "  module temperature: floor 8 + 7 B $(printf '%.1f' "$(awk -v c="$char_ms" 'BEGIN {print 15 * c}')") ms + turnaround $(printf '%.1f' "$own_turn") ms = $(printf '%.1f' "$own_floor") ms" \
  "$(printf '%.1f ms (median %s), %s of the floor' "$own_cycle" "$(cycles "$own" | median)" "$own_ratio")" \
  "<= 1.1$(verdict "$own_ratio <= 1.1")"
row "  one sample, both requests: floor $(printf '%.1f' "$sample_floor") ms" \
  "$(printf '%.1f ms, %s of the floor' "$per_sample" "$sample_ratio")" "<= 1.1$(verdict "$sample_ratio <= 1.1")"
# The pseudo-terminal carries a request at once, only the module paces its reply: what is left of a floor.
pty_floor=$(awk -v c="$char_ms" -v a="$ch_turn" -v b="$own_turn" 'BEGIN {print 28 * c + a + b}')
row "  one sample on the pseudo-terminal, which carries the requests at once: replies 21 + 7 B + turnarounds" \
  "$(printf '%.1f ms, %.2f of it' "$pty_floor" "$(awk -v a="$per_sample" -v b="$pty_floor" 'BEGIN {print a / b}')")"

# (c) The same watch behind an adapter that echoes every request: the echo is dropped, the samples come
# as fast as on a line without it.
sim_device=$device
start_sim echoing --echo
watch_all echo
echo_cycle=$(cycles "$channels" "$work/echo.trace" | mean)
echo_ratio=$(awk -v a="$echo_cycle" -v b="$ch_cycle" 'BEGIN {printf "%.2f", a / b}')
row "  eight channels through an echoing line (tmx810-sim --echo), the echo dropped: / without echo" \
  "$(printf '%.1f ms, %s' "$echo_cycle" "$echo_ratio")" "<= 1.05$(verdict "$echo_ratio <= 1.05")"
device=$sim_device

# (d) A scan of every station on one rate: the module answers at station 1, 246 addresses are dead.
timed scan "$ctl" scan --port "$device" --baud 9600 --station 1-247
scan_s=$(awk '{printf "%.1f", $1 / 1000}' "$work/scan.times")
row "tmx810ctl scan --baud 9600 --station 1-247, one whole process ($(tail -1 "$work/err"))" \
  "$scan_s s" "well under a minute (< 20 s)$(verdict "$scan_s < 20")"
