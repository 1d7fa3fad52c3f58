# Sourced by the end-to-end scripts that drive kestrel-sim.exe's window with real input
# (xdotool) on a display; each script sets `out`, its screenshot folder.

window() { xdotool search --onlyvisible --name '^Kestrel$' 2>/dev/null | head -n1; }
visible() { [ -n "$(window)" ]; }
has_dialog() { [ -n "$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1)" ]; }

wait_until() {  # wait_until TENTHS COMMAND...: until the command succeeds
  local tenths=$1; shift
  for _ in $(seq "$tenths"); do "$@" && return 0; sleep 0.1; done
  return 1
}

# The window (540 x 390) is centred on the display: `left` and `top` are its corner, and the
# positions given to move and click are in the window.
read -r display_width display_height < <(xdotool getdisplaygeometry)
left=$(( (display_width - 540) / 2 )); top=$(( (display_height - 390) / 2 ))
move() { xdotool mousemove $((left + $1)) $((top + $2)); sleep 0.4; }
click() { move "$1" "$2"; xdotool click 1; }

shot() { import -window root -crop 540x390+"$left"+"$top" +repage "$out/$1.png"; }
screen() { import -window root "$out/$1.png"; }

# demo_machine FILE PYTHON: writes the demo PC to FILE with the Python statements applied to
# it (the machine is `m`) and prints FILE's Windows path, for --machine.
demo_machine() {
  python3 - "$1" "$2" <<'PY'
import json, sys
m = json.load(open("machines/demo.json"))
exec(sys.argv[2])
json.dump(m, open(sys.argv[1], "w"))
PY
  winepath -w "$1" 2>/dev/null || echo "Z:${1//\//\\}"
}

# start_with_slow_erase EXE SECONDS: starts EXE on the demo PC whose Halon drive takes SECONDS
# real seconds to erase, waits for the window and takes shot 01-started; `app` is its process.
# The calling script defines `fail`.
start_with_slow_erase() {
  slow_erase_machine=$(mktemp --suffix=.json)
  local machine_win
  machine_win=$(demo_machine "$slow_erase_machine" "
for d in m['disks']:
    if d['id'] == 'disk1':
        d.setdefault('security', {})['eraseRealSeconds'] = $2")
  timeout 300 tools/wine-run.sh "$1" --machine "$machine_win" >/dev/null 2>&1 &
  app=$!
  trap 'kill $app 2>/dev/null || true; rm -f "$slow_erase_machine"' EXIT
  wait_until 600 visible || fail "the window did not appear"
  sleep 1.5
  shot 01-started
}
