#!/usr/bin/env bash
# The client publishing one message to a private RabbitMQ, next to other
# publishers of the same bytes, run by run in turn:
#   1.35 MB, compression off:  tarvex-client | amqp-publish | pika with confirms
#   1.35 MB, compression on:   tarvex-client | gzip -6 + amqp-publish
#   100 MB (size adjustable):  the same without pika
# Every run is timed (wall time) and measured with /usr/bin/time -v (peak
# resident memory); the median and the best of each case are shown. Then
# the goals, each a ratio: the client's wall time over its peer's (median of
# the runs' ratios, each run paired with the peer's run next to it), the
# client's peak memory over the message size (compression off and on; at the
# broker's frame size, at 4 KiB frames, and at 4 KiB frames through a relay
# slower than the client, whose frames then wait in its output queue), and
# the dot-decoding rate on the client's road (bench_app_input over the large
# message). Builds what it needs in build-bench/. On a shared machine, run it
# when the others are quiet, and read the medians.
#
#   bench/client_publish.sh [runs] [large-megabytes] [amqp://broker] [large-runs]
. "$(dirname "$0")/common.sh"
runs=${1:-7}
large_mb=${2:-100}
broker=${3:-}
large_runs=${4:-3}
# the broker runs as its own user when started by root: it must reach its folder
chmod 755 "$work"
# the private brokers this script started (none of them for a given address)
cleanup() {
  local dir
  for dir in "$work/broker" "$work/broker4k"; do
    if [ -d "$dir" ]; then "$top/scripts/broker" stop "$dir" >/dev/null 2>&1 || true; fi
  done
  if [ -n "${relay_pid:-}" ]; then kill "$relay_pid" 2>/dev/null || true; fi
}

bench_build tarvex-client bench_app_input
client=$build/app/tarvex-client

if [ -z "$broker" ]; then
  # the large message must fit the private broker's message limit
  ORVANTA_BROKER_MAX_MESSAGE_SIZE=$(((large_mb + 16) << 20)) "$top/scripts/broker" start "$work/broker" >/dev/null
  broker=$(cat "$work/broker/address")
fi
# the broker that tool talks to: the 4 KiB cases set it to their own
tool() { /usr/bin/python3 "$top/testsupport/amqp_tool.py" "${tool_broker:-$broker}" "$@"; }
queue=bench.client
tool declare "$queue"

# The large message's peak memory is measured also with the smallest frames
# a broker may grant (frame_max is the broker's setting), on a second private
# broker set so; a given broker address cannot stand in for it.
broker4k=
if [ -z "${3:-}" ]; then
  ORVANTA_BROKER_FRAME_MAX=4096 ORVANTA_BROKER_MAX_MESSAGE_SIZE=$(((large_mb + 16) << 20)) \
    "$top/scripts/broker" start "$work/broker4k" >/dev/null
  broker4k=$(cat "$work/broker4k/address")
  tool_broker=$broker4k tool declare "$queue"
fi

# A relay in front of the 4 KiB broker that passes the client's bytes whole
# frame by whole frame, at most 20 MB/s: slower than the client, whose body
# frames then wait in its output queue, as behind a slow link.
relay4k=
if [ -n "$broker4k" ]; then
  cat > "$work/relay.py" <<'PY'
import selectors, socket, sys, time
portfile, broker_port, rate = sys.argv[1], int(sys.argv[2]), 20e6
listener = socket.create_server(("127.0.0.1", 0))
open(portfile, "w").write(str(listener.getsockname()[1]))
while True:
    client, _ = listener.accept()
    broker = socket.create_connection(("127.0.0.1", broker_port))
    select = selectors.DefaultSelector()
    select.register(client, selectors.EVENT_READ)
    select.register(broker, selectors.EVENT_READ)
    pending, header, start, sent, running = b"", 8, time.monotonic(), 0, True
    while running:
        for key, _ in select.select():
            data = key.fileobj.recv(65536)
            if not data:
                running = False
                break
            if key.fileobj is broker:
                client.sendall(data)
                continue
            pending += data
            # the protocol header, then frames: type, channel, size, payload, end
            while len(pending) >= max(header, 7):
                size = header or 8 + int.from_bytes(pending[3:7], "big")
                if len(pending) < size:
                    break
                broker.sendall(pending[:size])
                pending, header, sent = pending[size:], 0, sent + size
                ahead = sent / rate - (time.monotonic() - start)
                if ahead > 0:
                    time.sleep(ahead)
    client.close()
    broker.close()
PY
  rm -f "$work/relay.port"
  /usr/bin/python3 "$work/relay.py" "$work/relay.port" "$(echo "$broker4k" | sed 's|.*:\([0-9]*\)/*$|\1|')" &
  relay_pid=$!
  for _ in $(seq 100); do [ -s "$work/relay.port" ] && break; sleep 0.1; done
  relay4k="amqp://guest:guest@127.0.0.1:$(cat "$work/relay.port")/"
fi

cat > "$work/client.txt" <<CONF
rabbitmq-address = $broker
rabbitmq-outbox = :$queue
CONF
cat > "$work/client4k.txt" <<CONF
rabbitmq-address = $broker4k
rabbitmq-outbox = :$queue
CONF
cat > "$work/client4k-relay.txt" <<CONF
rabbitmq-address = $relay4k
rabbitmq-outbox = :$queue
CONF
config=$work/client.txt

# A mail message of the given size in bytes: header, prose and base64 lines,
# CRLF line ends; written as is (.raw) and dot-stuffed with the dot line
# (.smtp), as an MTA hands it over.
message() {
  /usr/bin/python3 - "$1" "$2" <<'PY'
import base64, random, sys
path, size = sys.argv[1], int(sys.argv[2])
rng = random.Random(2026)
words = ("the of and to in is that for it as with was on be by at this from or have an they which one you "
         "were her all she there would their we him been has when who will more no if out so said what up").split()
out = [b"From: sender@example.org\r\nTo: rcpt@example.org\r\nSubject: benchmark\r\n\r\n"]
total = len(out[0])
while total < size:
    if rng.random() < 0.2:
        block = rng.randbytes(57 * 40)
        chunk = b"\r\n".join(base64.b64encode(block[i:i + 57]) for i in range(0, len(block), 57)) + b"\r\n"
    else:
        lines = [" ".join(rng.choice(words) for _ in range(rng.randint(4, 14))) for _ in range(rng.randint(3, 30))]
        lines = [("." + l) if rng.random() < 0.05 else l for l in lines]
        chunk = ("\r\n".join(lines) + "\r\n\r\n").encode()
    out.append(chunk)
    total += len(chunk)
data = b"".join(out)[:size]
data = data[:data.rfind(b"\r\n") + 2]
open(path + ".raw", "wb").write(data)
open(path + ".smtp", "wb").write(data.replace(b"\r\n.", b"\r\n..") + b".\r\n")
PY
}

cat > "$work/pika_publish.py" <<'PY'
import sys
import pika
url, queue, path = sys.argv[1:4]
body = open(path, "rb").read()
connection = pika.BlockingConnection(pika.URLParameters(url))
channel = connection.channel()
channel.confirm_delivery()
channel.basic_publish("", queue, body, pika.BasicProperties(headers={"recipients": "rcpt@example.org"}))
connection.close()
PY

# timed NAME COMMAND...: runs it under /usr/bin/time -v, appends
# "NAME seconds kilobytes" to the results, and drains the queue.
timed() {
  local name=$1; shift
  local start end wall rss
  start=$(date +%s%N)
  /usr/bin/time -v -o "$work/time" "$@" >/dev/null 2>"$work/stderr" \
    || { echo "$name failed:"; cat "$work/stderr" "$work/time"; exit 1; }
  end=$(date +%s%N)
  # nanoseconds: /usr/bin/time itself counts in hundredths
  wall=$((end - start))
  rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time")
  echo "$name $wall $rss" >> "$work/results"
  tool delete "$queue" >/dev/null
  tool declare "$queue" >/dev/null
}

# The commands run under bash -c, so every publisher pays the same start-up.
export client broker queue work config
client_cmd='"$client" --config-file="$config" --rabbitmq-compress=$compress rcpt@example.org < "$input"'
amqp_cmd='amqp-publish -u "${broker%/}" -e "" -r "$queue" -H "recipients: rcpt@example.org" < "$input"'
gzip_cmd='gzip -6 -c < "$input" | amqp-publish -u "${broker%/}" -e "" -r "$queue" -E gzip -H "recipients: rcpt@example.org"'
pika_cmd='/usr/bin/python3 "$work/pika_publish.py" "$broker" "$queue" "$input"'

# case NAME INPUT COMPRESS COMMAND
case_run() {
  export input=$2 compress=$3
  timed "$1" bash -c "$4"
}

: > "$work/results"
message "$work/small" $((135 * (1 << 20) / 100))
for _ in $(seq 1 "$runs"); do
  case_run "client,small,plain" "$work/small.smtp" false "$client_cmd"
  case_run "amqp-publish,small,plain" "$work/small.raw" - "$amqp_cmd"
  case_run "pika-confirm,small,plain" "$work/small.raw" - "$pika_cmd"
  case_run "client,small,gzip" "$work/small.smtp" true "$client_cmd"
  case_run "gzip-6+amqp-publish,small,gzip" "$work/small.raw" - "$gzip_cmd"
done
message "$work/large" $((large_mb << 20))
for _ in $(seq 1 "$large_runs"); do
  case_run "client,large,plain" "$work/large.smtp" false "$client_cmd"
  case_run "amqp-publish,large,plain" "$work/large.raw" - "$amqp_cmd"
  case_run "client,large,gzip" "$work/large.smtp" true "$client_cmd"
  case_run "gzip-6+amqp-publish,large,gzip" "$work/large.raw" - "$gzip_cmd"
  if [ -n "$broker4k" ]; then
    for compress in false true; do
      body=plain; [ "$compress" = true ] && body=gzip
      config=$work/client4k.txt tool_broker=$broker4k \
        case_run "client-4KiB-frames,large,$body" "$work/large.smtp" "$compress" "$client_cmd"
      config=$work/client4k-relay.txt tool_broker=$broker4k \
        case_run "client-4KiB-frames-slow-relay,large,$body" "$work/large.smtp" "$compress" "$client_cmd"
    done
  fi
done

# dot decoding as the client reads: the large message from the page cache
ORVANTA_BENCH_MESSAGE="$work/large.smtp" "$build/bench/bench_app_input" \
  --benchmark_format=json --benchmark_out="$work/decode.json" --benchmark_out_format=json >/dev/null

/usr/bin/python3 - "$work/results" "$(stat -c %s "$work/small.raw")" "$(stat -c %s "$work/large.raw")" \
  "$work/decode.json" <<'PY'
import json, statistics, sys
path, small, large, decode = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
sizes = {"small": small, "large": large}
label = {"small": f"{small / 2**20:.2f}MB", "large": f"{large / 2**20:.0f}MB"}
rows = {}
for line in open(path):
    name, wall, rss = line.split()
    rows.setdefault(name, []).append((int(wall) / 1e9, int(rss)))
print(f"{'publisher, size, body':40s} {'runs':>4s} {'wall s median':>14s} {'best':>7s} {'peak RSS MB':>12s} {'RSS / message':>14s}")
for name, samples in rows.items():
    who, size, body = name.split(",")
    wall = statistics.median(s[0] for s in samples)
    best = min(s[0] for s in samples)
    rss = max(s[1] for s in samples) / 1024
    print(f"{who + ',' + label[size] + ',' + body:40s} {len(samples):4d} {wall:14.3f} {best:7.3f} {rss:12.1f} "
          f"{rss * 1024 * 1024 / sizes[size]:14.2f}")

def paired(ours, theirs):
    # run i of the client against run i of its peer, taken next to it
    return statistics.median(a[0] / b[0] for a, b in zip(rows[ours], rows[theirs]))

def goal(text, value, limit, below=True):
    met = value <= limit if below else value >= limit
    sign = "<=" if below else ">="
    print(f"{text:76s} {value:7.2f}  goal {sign} {limit:<4}  {'met' if met else 'NOT MET'}")

print()
for size in ("small", "large"):
    goal(f"client / amqp-publish, wall, {label[size]}, plain", paired(f"client,{size},plain", f"amqp-publish,{size},plain"), 1.0)
for who, frames in (("client", ""), ("client-4KiB-frames", ", 4 KiB frames"),
                   ("client-4KiB-frames-slow-relay", ", 4 KiB frames, slow relay")):
    for body in ("plain", "gzip"):
        text = f"client peak memory / message size, {label['large']}, {body}{frames}"
        if f"{who},large,{body}" not in rows:
            print(f"{text}: not measured (needs the private brokers)")
            continue
        goal(text, max(s[1] for s in rows[f"{who},large,{body}"]) * 1024 / large, 1.2)
for size in ("small", "large"):
    goal(f"client / gzip -6 | amqp-publish, wall, {label[size]}", paired(f"client,{size},gzip", f"gzip-6+amqp-publish,{size},gzip"), 1.0)
rate = json.load(open(decode))["benchmarks"][0]["bytes_per_second"] / 1e9
goal("dot decoding on the client's road, GB/s", rate, 2.0, below=False)
PY
