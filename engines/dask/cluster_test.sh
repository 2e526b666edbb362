#!/usr/bin/env bash
# cntwords-dask on a real cluster on 127.0.0.1: a scheduler and three
# workers with their nannies, each a process of its own.  A worker process
# is killed with SIGKILL while it runs a map, and the count is still what
# one cntwords process writes, byte for byte, in each format; a task that
# fails every time ends the run with one line, status 2 and nothing
# written.  Skipped when Debian's Python has no python3-distributed.
# Usage: cluster_test.sh CNTWORDS_DASK CNTWORDS
set -euo pipefail
dask_program=$1 cntwords=$2
python=/usr/bin/python3
if ! "$python" -c 'import distributed' 2>/dev/null; then
  echo "skipped: $python cannot import distributed (python3-distributed is not installed)"
  exit 77
fi

work=$(mktemp -d)
groups=()
# Each process of the cluster leads a process group of its own (setsid),
# which holds its workers and their cntwords: ended whole on every exit.
alive() {
  local group
  for group in "${groups[@]}"; do kill -0 -- "-$group" 2>/dev/null && return 0; done
  return 1
}
cleanup() {
  local group i
  for group in "${groups[@]}"; do kill -TERM -- "-$group" 2>/dev/null || true; done
  for ((i = 0; i < 50; i++)); do alive || break; sleep 0.1; done
  for group in "${groups[@]}"; do kill -KILL -- "-$group" 2>/dev/null || true; done
  [ -n "${KEEP_WORK-}" ] || rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# The corpus: license texts, one of them compressed and one in UTF-16,
# generated text with words of many scripts, CR LF lines, invalid bytes
# and a long line, an empty file and one without a final line end.
mkdir "$work/corpus"
cat /usr/share/common-licenses/* >"$work/corpus/licenses.txt"
cp /usr/share/common-licenses/GPL-3 "$work/corpus/gpl.txt"
gzip -c /usr/share/common-licenses/Apache-2.0 >"$work/corpus/packed.txt"
iconv -f UTF-8 -t UTF-16 /usr/share/common-licenses/MPL-2.0 >"$work/corpus/utf16.txt"
"$python" - "$work/corpus" <<'EOF'
import random, sys
folder = sys.argv[1]
rng = random.Random(7)
syllables = ["the", "ka", "zo", "é", "straß", "ǆa", "λό", "γος", "при", "вет",
             "日本", "語", "n\u0303a", "rock\u2019n", "it's", "co-op", "ÆØ", "ﬁ"]
seps = [" ", " ", " ", ", ", ". ", "\t", "-- ", "' ", "1 ", "\r\n", "\n", "\xa0"]
def text(words):
    return "".join("".join(rng.choice(syllables) for _ in range(rng.randint(1, 3)))
                   + rng.choice(seps) for _ in range(words))
with open(folder + "/mixed.txt", "wb") as f:
    for _ in range(40):
        f.write(text(12000).encode())
        f.write(b"\xff\xc3(\xe2\x82\n")
    f.write(("x" * 300000 + " " + text(1000)).replace("\n", " ").encode() + b"\n")
with open(folder + "/tail.txt", "wb") as f:
    f.write(text(3000).encode().rstrip(b"\n") + b"word")
open(folder + "/empty.txt", "wb").close()
EOF
corpus=("$work"/corpus/*.txt)

# A cntwords that logs each map's worker process and is slowed on the map,
# so that a worker can be killed while it runs one.
cat >"$work/slow-cntwords" <<EOF
#!/bin/sh
case " \$* " in
  *" --merge "*) ;;
  *) echo "\$PPID" >>"$work/maps.log"; sleep 0.2 ;;
esac
exec "$cntwords" "\$@"
EOF
# One whose maps always fail, as a cntwords that cannot read its input.
cat >"$work/failing-cntwords" <<EOF
#!/bin/sh
case " \$* " in
  *" --merge "*) exec "$cntwords" "\$@" ;;
esac
echo x >>"$work/failures.log"
echo "cntwords: standard input: Input/output error" >&2
exit 2
EOF
chmod +x "$work/slow-cntwords" "$work/failing-cntwords"

setsid "$python" -m distributed.cli.dask_scheduler --host 127.0.0.1 --port 0 --no-dashboard \
  --scheduler-file "$work/scheduler.json" >"$work/scheduler.log" 2>&1 &
groups+=($!)
for ((i = 0; i < 300; i++)); do [ -s "$work/scheduler.json" ] && break; sleep 0.1; done
for n in 1 2 3; do
  setsid "$python" -m distributed.cli.dask_worker --scheduler-file "$work/scheduler.json" \
    --nanny --nworkers 1 --nthreads 1 --no-dashboard --host 127.0.0.1 --death-timeout 60 \
    --local-directory "$work/worker$n" >"$work/worker$n.log" 2>&1 &
  groups+=($!)
done
# wait_for_workers N: the address of the scheduler, once N workers joined.
wait_for_workers() {
  "$python" - "$work/scheduler.json" "$1" <<'EOF'
import sys
from distributed import Client
with Client(scheduler_file=sys.argv[1], timeout=30) as client:
    client.wait_for_workers(int(sys.argv[2]), timeout=60)
    print(client.scheduler.address)
EOF
}
address=$(wait_for_workers 3)

# cntwords' warnings (the long line's word), as cntwords-dask relays them.
"$cntwords" "${corpus[@]}" >"$work/expected.cnt" 2>"$work/expected.err"
sed -i 's/^cntwords: /cntwords-dask: /' "$work/expected.err"
"$cntwords" --format=tsv "${corpus[@]}" >"$work/expected.tsv"
"$cntwords" --format=json --sort=freq --top=500 "${corpus[@]}" >"$work/expected.json"
"$cntwords" --ngrams=2 --normalize=nfkc --min-count=3 --total --format=jsonl "${corpus[@]}" \
  >"$work/expected.jsonl" 2>/dev/null

# A worker process (the nanny's child, not the nanny) killed during the map.
"$dask_program" --scheduler="$address" --cntwords="$work/slow-cntwords" --block-size=128K \
  "${corpus[@]}" >"$work/killed.cnt" 2>"$work/killed.err" &
run=$!
for ((i = 0; i < 1500; i++)); do [ -s "$work/maps.log" ] && break; sleep 0.02; done
[ -s "$work/maps.log" ] || { echo "FAILED: no map began"; exit 1; }
victim=$(head -n 1 "$work/maps.log")
nanny=$(ps -o ppid= -p "$victim" | tr -d ' ')
[[ " ${groups[*]:1} " == *" $nanny "* ]] || fail "the map ran in $victim, not a nanny's worker"
kill -KILL "$victim"
status=0
wait "$run" || status=$?
[ "$status" = 0 ] || fail "the run with a killed worker ended with status $status: $(cat "$work/killed.err")"
cmp "$work/expected.cnt" "$work/killed.cnt" || fail "the run with a killed worker wrote another count"
cmp -s "$work/expected.err" "$work/killed.err" ||
  fail "the run with a killed worker said: $(cat "$work/killed.err")"
maps=$(wc -l <"$work/maps.log")
address=$(wait_for_workers 3) || fail "the nanny did not restart the killed worker"

# Each format, by the cluster and by a cluster of this machine's own.
check() {
  local expected=$1
  shift
  "$dask_program" --cntwords="$cntwords" "$@" >"$work/got" 2>"$work/got.err" ||
    fail "$* ended with status $?: $(cat "$work/got.err")"
  cmp "$expected" "$work/got" || fail "$* wrote another count"
}
check "$work/expected.tsv" --scheduler="$address" --block-size=100K --format=tsv "${corpus[@]}"
check "$work/expected.json" --scheduler="$address" --reducers=5 --format=json --sort=freq \
  --top=500 "${corpus[@]}"
check "$work/expected.json" --local=2 --block-size=1M --format=json --sort=freq --top=500 \
  "${corpus[@]}"
check "$work/expected.jsonl" --scheduler="$address" --block-size=200K --ngrams=2 --normalize=nfkc \
  --min-count=3 --total --format=jsonl "${corpus[@]}"
"$dask_program" --scheduler="$address" --cntwords="$cntwords" -o "$work/ALL.CNT" "${corpus[@]}" \
  2>"$work/output.err" || fail "-o ended with status $?"
cmp "$work/expected.cnt" "$work/ALL.CNT" || fail "-o wrote another count"
cmp -s "$work/expected.err" "$work/output.err" || fail "-o said: $(cat "$work/output.err")"

# A map that fails every time: tried 1 + --retries times, then one line.
echo "kept" >"$work/KEPT.CNT"
status=0
"$dask_program" --scheduler="$address" --cntwords="$work/failing-cntwords" --retries=2 \
  -o "$work/KEPT.CNT" "$work/corpus/gpl.txt" >"$work/failed.out" 2>"$work/failed.err" ||
  status=$?
expected_line="cntwords-dask: $work/corpus/gpl.txt, bytes 0 to $(stat -c %s "$work/corpus/gpl.txt"):"
expected_line+=" $work/failing-cntwords ended with status 2: cntwords: standard input: Input/output error"
[ "$status" = 2 ] || fail "the failing run ended with status $status"
[ "$(cat "$work/failed.err")" = "$expected_line" ] || fail "the failing run said: $(cat "$work/failed.err")"
[ ! -s "$work/failed.out" ] && [ "$(cat "$work/KEPT.CNT")" = kept ] ||
  fail "the failing run wrote something"
[ "$(wc -l <"$work/failures.log")" = 3 ] ||
  fail "the failing map ran $(wc -l <"$work/failures.log") times, not 3"

if [ "$failures" -ne 0 ]; then
  echo "scheduler and worker logs:"
  tail -n 20 "$work"/*.log
  exit 1
fi
echo "cluster test: a worker killed during $maps maps; the counts agree in cnt, tsv, json, -o" \
  "and with n-grams, normalized, the rarest left out, in jsonl with the total"
