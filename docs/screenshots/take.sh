#!/usr/bin/env bash
# Serves the bundled club site on a free loopback port and grabs every window of the program into
# docs/screenshots, under a virtual display.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
build=${KV_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVARA_WERROR=ON >/dev/null
flock /tmp/kv-build.lock cmake --build "$build" --target kv_screenshots

log=$(mktemp)
python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$root/sample-site" >"$log" 2>/dev/null &
server=$!
trap 'kill $server 2>/dev/null; rm -f "$log"' EXIT
for _ in $(seq 50); do grep -q "port" "$log" && break; sleep 0.1; done
port=$(sed -n 's/.* port \([0-9]*\) .*/\1/p' "$log" | head -1)

# The same site from a slow server (128 bytes every 60 ms), for a picture taken mid-download.
slowlog=$(mktemp)
python3 -u -c '
import functools, http.server, sys, time
class Slow(http.server.SimpleHTTPRequestHandler):
    def copyfile(self, source, outputfile):
        while chunk := source.read(128):
            outputfile.write(chunk)
            outputfile.flush()
            time.sleep(0.06)
    def log_message(self, *args):
        pass
handler = functools.partial(Slow, directory=sys.argv[1])
with http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler) as server:
    print("port", server.server_address[1])
    server.serve_forever()
' "$root/sample-site" >"$slowlog" 2>/dev/null &
slow=$!
trap 'kill $server $slow 2>/dev/null; rm -f "$log" "$slowlog"' EXIT
for _ in $(seq 50); do grep -q "port" "$slowlog" && break; sleep 0.1; done
slowport=$(sed -n 's/^port \([0-9]*\)$/\1/p' "$slowlog" | head -1)

# The copies the pictures make go to a cache folder of the run's own, not the user's.
work=$(mktemp -d)
cd "$work"
XDG_CACHE_HOME="$work/cache" \
xvfb-run -a -s "-screen 0 1024x768x24" "$root/$build/docs/screenshots/tool/kv_screenshots" \
    "$root/docs/screenshots" "http://127.0.0.1:$port/lists/" "http://127.0.0.1:$port/club/" \
    "http://127.0.0.1:$slowport/lists/" "http://127.0.0.1:$slowport/club/"
cd "$root"
rm -rf "$work"
