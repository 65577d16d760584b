#!/usr/bin/env bash
# tmx810ctl serve polling a plant of 32 virtual modules on 4 lines at 1 s (two pseudo-terminals, a serial
# server and a Modbus TCP gateway, eight stations each, 9600 bit/s paced), and a read over RTU over TCP
# beside the same read on a pseudo-terminal. Prints rows "ROW<TAB>what<TAB>figure<TAB>goal" for
# scripts/bench. Everything on 127.0.0.1.
#
#   bench/serve-bench.sh BUILD_DIR [--seconds N] [--samples N]
#
#   --seconds N   how long serve's CPU time is measured, after 3 s of warming up (default 30)
#   --samples N   samples of each watch, on the pseudo-terminal and over TCP (default 100)
set -euo pipefail

build=${1:?"usage: bench/serve-bench.sh BUILD_DIR [--seconds N] [--samples N]"}
shift
seconds=30
samples=100
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=${2:?"--seconds needs a number"}; shift 2 ;;
    --samples) samples=${2:?"--samples needs a number"}; shift 2 ;;
    *) echo "bench/serve-bench.sh: unknown option '$1'" >&2; exit 2 ;;
  esac
done

ctl=$build/ctl/tmx810ctl
work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; wait 2>/dev/null; rm -rf "$work"' EXIT

. "$(dirname "$0")/rows.sh"

# background NAME COMMAND...: started, its pid kept; `first NAME` then waits for its first line of output.
background() {
  local name=$1; shift
  "$@" >"$work/$name.out" 2>"$work/$name.log" &
  pids+=($!)
}
first() {
  for _ in $(seq 100); do
    [ -s "$work/$1.out" ] && { head -1 "$work/$1.out"; return; }
    sleep 0.1
  done
  echo "bench/serve-bench.sh: $1 printed nothing" >&2
  exit 1
}

sim=$build/sim/tmx810-sim
background pty1 "$sim" --address 1-8 --no-stdin --quiet
background pty2 "$sim" --address 1-8 --no-stdin --quiet
background rtu "$sim" --tcp 127.0.0.1:0 --address 1-8 --no-stdin --quiet
background gateway "$sim" --modbus-tcp 127.0.0.1:0 --address 1-8 --no-stdin --quiet
{
  printf '[serve]\nlisten = 127.0.0.1:0\n'
  for name in pty1 pty2 rtu gateway; do
    printf '[line %s]\nport = %s\nstations = 1-8\ninterval = 1\n' "$name" "$(first "$name")"
  done
} >"$work/plant.ini"
background serve "$ctl" serve --config "$work/plant.ini"
serve=${pids[-1]}
url=$(first serve)

ticks() { awk '{print $14 + $15}' "/proc/$serve/stat"; }
sleep 3
before=$(ticks)
sleep "$seconds"
after=$(ticks)
hz=$(getconf CLK_TCK)
cpu=$(awk -v t=$((after - before)) -v s="$seconds" -v hz="$hz" 'BEGIN {printf "%.2f", 100 * t / hz / s}')
rss=$(awk '/^VmRSS/ {printf "%.1f", $2 / 1024}' "/proc/$serve/status")
up=$(curl -s "$url" | grep -c '^tmx810_up{.*} 1$' || true)
for _ in $(seq 50); do curl -s -o /dev/null -w '%{time_total}\n' "$url"; done | awk '{print $1 * 1000}' >"$work/scrapes"
scrape=$(median <"$work/scrapes")
size=$(curl -s "$url" | wc -c)
row "tmx810ctl serve, 32 modules on 4 lines (2 ptys, a serial server, a gateway) at 1 s, $up up: CPU over $seconds s" \
  "$cpu % of one core ($((after - before)) ticks of 1/$hz s)" "<= 1 %$(verdict "$cpu <= 1")"
row "  resident memory, VmRSS" "$rss MiB" "<= 20 MiB$(verdict "$rss <= 20")"
row "  a scrape of /metrics ($size bytes), curl's total time (median of 50)" "$(printf '%.2f' "$scrape") ms" \
  "<= 5 ms$(verdict "$scrape <= 5")"

# mean_ms PORT: the mean time of one sample of a watch as fast as the line allows.
mean_ms() {
  local start end
  start=$EPOCHREALTIME
  "$ctl" watch --port "$1" --interval 0 --count "$samples" --format csv >/dev/null 2>&1
  end=$EPOCHREALTIME
  awk -v s="$start" -v e="$end" -v n="$samples" 'BEGIN {printf "%.2f", (e - s) * 1000 / n}'
}
background pty3 "$sim" --no-stdin --quiet
background rtu2 "$sim" --tcp 127.0.0.1:0 --no-stdin --quiet
pty=$(first pty3)
tcp=$(first rtu2)
on_pty=$(mean_ms "$pty")
on_tcp=$(mean_ms "$tcp")
ratio=$(awk -v a="$on_tcp" -v b="$on_pty" 'BEGIN {printf "%.2f", a / b}')
row "A read (eight channels and the module, one watch sample) at 9600 bit/s paced, mean of $samples: on a pty, over RTU over TCP" \
  "$on_pty ms, $on_tcp ms"
row "  RTU over TCP / pty" "$ratio" "<= 1.2$(verdict "$ratio <= 1.2")"
