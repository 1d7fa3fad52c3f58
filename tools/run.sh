#!/usr/bin/env bash
# Sets up the machine, builds Kestrel and runs kestrel-sim.exe on the embedded demo PC under
# Wine. With a display the window opens there and the program runs until it is closed;
# without one it runs on a virtual display for a while, and a screenshot of the window is
# saved to artifacts/run/kestrel.png. Arguments go to the program (--machine NAME|FILE,
# --user-language ID).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh --for-run >/dev/null  # only what the window needs: the tests set up the rest
cmake --preset win64 >/dev/null
cmake --build --preset win64 -j"$(nproc)" --target kestrel-sim >/dev/null
exe=build/win64/app/kestrel-sim.exe
if [ -n "${DISPLAY:-}" ]; then
  exec tools/wine-run.sh "$exe" "$@"
fi
mkdir -p artifacts/run
shot=artifacts/run/kestrel.png
tools/with-display.sh bash -c '
  tools/wine-run.sh "$0" "$@" >/dev/null 2>&1 &
  program=$!
  for _ in $(seq 600); do
    xdotool search --onlyvisible --name "^Kestrel\$" >/dev/null 2>&1 && break
    sleep 0.1
  done
  sleep 2
  read -r width height < <(xdotool getdisplaygeometry)
  import -window root -crop 540x390+$(( (width - 540) / 2 ))+$(( (height - 390) / 2 )) '"$shot"'
  kill $program 2>/dev/null || true
  wait $program 2>/dev/null || true
' "$exe" "$@"
echo "Kestrel ran on the demo PC; screenshot: $shot"
