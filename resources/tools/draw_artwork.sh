#!/usr/bin/env bash
# Rebuilds the artwork under resources/art from draw_artwork.cpp. The pictures are committed, so
# this is needed only after the drawing code changes.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
flock /tmp/kv-build.lock cmake --build build --target kv_draw_artwork
QT_QPA_PLATFORM=offscreen ./build/resources/tools/kv_draw_artwork resources/art
