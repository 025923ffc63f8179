#!/usr/bin/env bash
# The standalone app on a JACK server (dummy driver) and without one, driven
# through its real window on the X display that ctest's xvfb-run provides.
# Usage: standalone_jack_test.sh <standalone app>
set -euo pipefail

app=$1
command -v jackd > /dev/null || { echo "SKIP: jackd is not installed"; exit 77; }

work=$(mktemp -d)
export JACK_DEFAULT_SERVER="velmorin-test-$$"
jackd_pid=""
app_pid=""

cleanup()
{
    for pid in $app_pid $jackd_pid; do
        kill "$pid" 2> /dev/null || true
        wait "$pid" 2> /dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; exit 1; }

# A fresh home for each run: no saved audio settings, and ALSA's null device as
# the default, so nothing plays aloud and a machine without a sound card has one.
fresh_home()
{
    export HOME="$work/$1" XDG_CONFIG_HOME="$work/$1/.config"
    mkdir -p "$XDG_CONFIG_HOME"
    echo 'pcm.!default { type null }' > "$HOME/.asoundrc"
}

start_app()
{
    "$app" > "$HOME/app.log" 2>&1 &
    app_pid=$!
    for _ in $(seq 100); do
        window=$(xdotool search --onlyvisible --pid "$app_pid" 2> /dev/null | head -n 1 || true)
        [ -n "$window" ] && return
        sleep 0.1
    done
    fail "the app shows no window"
}

# Clicks at a point given relative to the app's window.
click_in_window()
{
    local x y
    x=$(xwininfo -id "$window" | awk '/Absolute upper-left X/ { print $4 }')
    y=$(xwininfo -id "$window" | awk '/Absolute upper-left Y/ { print $4 }')
    xdotool mousemove $((x + $1)) $((y + $2)) click 1
}

# Closes the app with its window's close button, as a user does.
close_app()
{
    local width
    width=$(xwininfo -id "$window" | awk '/Width:/ { print $2 }')
    click_in_window $((width - 20)) 16
    for _ in $(seq 50); do
        kill -0 "$app_pid" 2> /dev/null || break
        sleep 0.1
    done
    kill -0 "$app_pid" 2> /dev/null && fail "the app is still running 5 s after its window was closed"
    wait "$app_pid" || fail "the app exited with status $?"
    app_pid=""
}

# --- On a JACK server -------------------------------------------------------
fresh_home jack
jackd --no-realtime --name "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 > "$work/jackd.log" 2>&1 &
jackd_pid=$!
jack_wait --wait --timeout 5 > /dev/null || fail "the JACK server did not start"

start_app
for _ in $(seq 50); do
    jack_lsp 2> /dev/null | grep -q '^Velmorin:' && break
    sleep 0.1
done

ports=$(jack_lsp 2> /dev/null | grep '^Velmorin:' || true)
[ "$ports" = $'Velmorin:out_1\nVelmorin:out_2' ] || fail "the client's ports are: ${ports:-none}"
for channel in 1 2; do
    jack_lsp -c "Velmorin:out_$channel" | grep -qx "   system:playback_$channel" \
        || fail "Velmorin:out_$channel is not connected to system:playback_$channel"
done

# The first part's pad, at the foot of its strip, sounds in both outputs.
jack_rec -f "$work/pad.wav" -d 2 Velmorin:out_1 Velmorin:out_2 > /dev/null 2>&1 &
recorder=$!
sleep 0.5
click_in_window 43 514
wait "$recorder"
peak=$(sox "$work/pad.wav" -n stat 2>&1 | awk '/Maximum amplitude/ { print $3 }')
echo "pad hit: $(sox "$work/pad.wav" -n stat 2>&1 | grep -E 'Maximum amplitude|RMS +amplitude' | tr -s ' ' | paste -sd ';')"
awk -v p="$peak" 'BEGIN { exit ! (p > 0.05) }' || fail "the pad hit is silent in the outputs (peak $peak)"

close_app
jack_lsp 2> /dev/null | grep -q '^Velmorin:' && fail "the Velmorin client is still on the server"

# A device chosen in the audio settings earlier is kept while a server runs.
fresh_home chosen
cat > "$XDG_CONFIG_HOME/Velmorin.settings" << 'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="ALSA" audioOutputDeviceName="default"/>
  </VALUE>
</PROPERTIES>
EOF
start_app
sleep 0.5
jack_lsp 2> /dev/null | grep -q '^Velmorin:' && fail "the app left the ALSA device chosen earlier for JACK"
close_app

# --- Without a server ---------------------------------------------------------
kill "$jackd_pid"
wait "$jackd_pid" 2> /dev/null || true
jackd_pid=""

fresh_home alsa
start_app
sleep 2
windows=$(xdotool search --onlyvisible --pid "$app_pid" 2> /dev/null | wc -l)
[ "$windows" -eq 1 ] || fail "the app shows $windows windows without a JACK server (an error dialog?)"
close_app
[ "$(jack_wait --check 2> /dev/null)" = "not running" ] || fail "the app started a JACK server"

echo "PASS"
