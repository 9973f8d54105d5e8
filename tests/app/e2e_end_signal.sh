#!/usr/bin/env bash
# End to end on a user's synchronous JACK server: the real program, asked to end by SIGTERM as at
# logout, closes its JACK clients before it goes, so the server keeps none of ours and the next
# start is ready as quickly as the first (a client that died unclosed kept the server waiting on
# it for about 20 s, and the next start with it). Three rounds: each ends within 3 s with status
# 143, leaves no port of ours, and the next start neither waits on the server (its log shows each
# timed-out wait on a dead client) nor takes much longer than the first.
# Usage: e2e_end_signal.sh HEARTHDESK
set -euo pipefail
program=$1
source "$(dirname "$0")/../support/e2e.sh"
e2e_require jackd jack_lsp
e2e_workdir
mkdir -p "$work/home"
export QT_QPA_PLATFORM=offscreen HOME="$work/home"
e2e_start_jackd hd-e2e-endsig

for round in 1 2 3; do
  rm -f "$work/trace"
  begun=$(date +%s%N)
  "$program" >"$work/program$round.log" 2>&1 &
  pid=$!
  echo "$pid" >>"$work/launched"
  for _ in $(seq 1 300); do grep -q '^start ready' "$work/trace" 2>/dev/null && break; sleep 0.05; done
  grep -q '^start ready' "$work/trace" || { echo "round $round: the program did not become ready"; tail -5 "$work/trace"; exit 1; }
  ready_ms=$(( ($(date +%s%N) - begun) / 1000000 ))
  echo "round $round: ready after $ready_ms ms"
  # The first start may read more (fresh settings, fonts); a later one waiting on the server is the
  # fault. The wait is about 20 s, so a later start is measured against the first (a loaded machine
  # slows every start alike) and the server's log is asked whether it waited on a client.
  [ "$round" -eq 1 ] && first_ms=$ready_ms
  if grep -q 'LockedTimedWait' "$work/jackd.log"; then
    echo "round $round: the server waited on a client of ours that died unclosed"; grep 'LockedTimedWait' "$work/jackd.log" | head -3; exit 1
  fi
  if [ "$round" -gt 1 ] && [ "$ready_ms" -gt $((first_ms + 10000)) ]; then echo "round $round: the start waited on the server"; exit 1; fi
  sleep 1
  kill -TERM "$pid"
  status=0
  for _ in $(seq 1 30); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && { echo "round $round: SIGTERM did not end the program within 3 s"; exit 1; }
  wait "$pid" || status=$?
  [ "$status" -eq 143 ] || { echo "round $round: ended with status $status, not 143"; exit 1; }
  grep -q '^exit signal 15' "$work/trace" || { echo "round $round: the program did not take the signal"; exit 1; }
  left=$(jack_lsp 2>/dev/null | grep -c '^hearthdesk' || true)
  [ "$left" -eq 0 ] || { echo "round $round: $left ports of ours left on the server"; jack_lsp; exit 1; }
done
echo "SIGTERM closed our JACK clients three times; every later start was ready at once"
