#!/usr/bin/env bash
# The standalone app on a JACK server (dummy driver) and without one, driven
# through its real window on the X display that ctest's xvfb-run provides. A
# probe client sends MIDI, drives the transport and records the app's ports.
# Usage: standalone_jack_test.sh <standalone app> <jack_probe> <velmorin-render>
set -euo pipefail

app=$1
probe=$2
render=$3
command -v jackd > /dev/null || { echo "SKIP: jackd is not installed"; exit 77; }

work=$(mktemp -d)
# A fixed name: JACK reclaims the place in its small per-machine table of
# servers that a dead server held only for a server of the same name, so
# whatever a failed run left behind, the next run takes it again.
export JACK_DEFAULT_SERVER="velmorin-standalone-jack"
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

# The server and the app (below) end with this script, however it ends (a server
# killed outright keeps its place in the table).
start_server()
{
    setpriv --pdeathsig TERM jackd --no-realtime --name "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 > "$work/$1" 2>&1 &
    jackd_pid=$!
}

start_app()
{
    setpriv --pdeathsig TERM "$app" > "$HOME/app.log" 2>&1 &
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

# Clicks at a point of the plug-in's window (860 x 630 at scale 1), which sits
# under the app's title bar.
click_in_editor() { click_in_window $((1 + $1)) $((27 + $2)); }

wait_for_client()
{
    for _ in $(seq 50); do
        jack_lsp 2> /dev/null | grep -q '^Velmorin:' && return
        sleep 0.1
    done
    fail "the client Velmorin is not on the server"
}

# A menu takes a click on an item only once it has been up for a quarter of a
# second (the framework's guard against the click that opened it).
menu_settles=0.4

# Waits until the app shows at least this many windows (its own, a menu, a
# dialog, a list).
wait_for_windows()
{
    for _ in $(seq 50); do
        [ "$(xdotool search --onlyvisible --pid "$app_pid" 2> /dev/null | wc -l)" -ge "$1" ] && return 0
        sleep 0.1
    done
    return 1
}

# Options > Audio/MIDI Settings..., the first output device (the server's
# "system") from the keyboard, then closes the settings; again if the client
# is not back (a click that came before its menu or list was up).
choose_system_in_settings()
{
    local attempt dialog x y
    for attempt in 1 2 3; do
        click_in_window 38 14
        wait_for_windows 2 || true
        sleep "$menu_settles"
        click_in_window 71 33
        dialog=""
        for _ in $(seq 50); do
            dialog=$(xdotool search --onlyvisible --name '^Audio/MIDI Settings$' 2> /dev/null | head -n 1 || true)
            [ -n "$dialog" ] && break
            sleep 0.1
        done
        if [ -n "$dialog" ]; then
            x=$(xwininfo -id "$dialog" | awk '/Absolute upper-left X/ { print $4 }')
            y=$(xwininfo -id "$dialog" | awk '/Absolute upper-left Y/ { print $4 }')
            xdotool mousemove $((x + 301)) $((y + 69)) click 1
            wait_for_windows 3 || true
            sleep "$menu_settles"
            xdotool key Down Return
            for _ in $(seq 30); do
                jack_lsp 2> /dev/null | grep -q '^Velmorin:' && break
                sleep 0.1
            done
        fi
        # Whatever is open closes: the list, then the settings.
        for _ in 1 2 3; do
            [ "$(xdotool search --onlyvisible --pid "$app_pid" 2> /dev/null | wc -l)" -le 1 ] && break
            xdotool key Escape
            sleep 0.3
        done
        jack_lsp 2> /dev/null | grep -q '^Velmorin:' && return
        echo "choosing the device again, attempt $attempt: the client is not back"
    done
    fail "choosing the device again in the settings does not bring the client back"
}

# The parts' left outputs, C to B.
left_ports="C_L C#_L D_L D#_L E_L F_L F#_L G_L G#_L A_L A#_L B_L"

# Checks the probe's "part <p> late <frames>" lines: at least three parts, each
# sounding within a millisecond of a hit of its own.
check_on_the_grid()
{
    local what=$1 lines=$2
    echo "$what: $(echo "$lines" | paste -sd ';')"
    [ "$(echo "$lines" | grep -c '^part ')" -ge 3 ] || fail "$what: fewer than three parts sound"
    echo "$lines" | awk '$1 == "part" && ! ($3 == "late" && $4 >= 0 && $4 <= 48) { exit 1 }' \
        || fail "$what: a part is off the pattern's step grid"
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
start_server jackd.log
jack_wait --wait --timeout 5 > /dev/null || fail "the JACK server did not start"

start_app
wait_for_client

# A pair per part and a MIDI input; only the main pair is connected.
expected=$(for port in C C# D D# E F F# G G# A A# B; do echo "Velmorin:${port}_L"; echo "Velmorin:${port}_R"; done; echo "Velmorin:midi_in")
ports=$(jack_lsp 2> /dev/null | grep '^Velmorin:' || true)
[ "$ports" = "$expected" ] || fail "the client's ports are: $(echo "${ports:-none}" | paste -sd ' ')"
jack_lsp -t Velmorin:midi_in | grep -q 'midi' || fail "Velmorin:midi_in is not a MIDI port"
for pair in "C_L 1" "C_R 2"; do
    set -- $pair
    jack_lsp -c "Velmorin:$1" | grep -qx "   system:playback_$2" || fail "Velmorin:$1 is not connected to system:playback_$2"
done
[ "$(jack_lsp -c | grep -c '^   Velmorin:')" -eq 2 ] || fail "ports other than the main pair are connected"

# The first part's pad, at the foot of its strip, sounds in the main pair.
jack_rec -f "$work/pad.wav" -d 2 Velmorin:C_L Velmorin:C_R > /dev/null 2>&1 &
recorder=$!
sleep 0.5
click_in_window 43 514
wait "$recorder"
peak=$(sox "$work/pad.wav" -n stat 2>&1 | awk '/Maximum amplitude/ { print $3 }')
echo "pad hit: $(sox "$work/pad.wav" -n stat 2>&1 | grep -E 'Maximum amplitude|RMS +amplitude' | tr -s ' ' | paste -sd ';')"
awk -v p="$peak" 'BEGIN { exit ! (p > 0.05) }' || fail "the pad hit is silent in the outputs (peak $peak)"

# A JACK MIDI note sounds within the period it was sent in: in the main pair
# while the parts are mixed, in its part's own pair with multi-out.
note_delays()
{
    local out
    out=$("$probe" note "$1" C_L C_R D_L D_R) || fail "the probe could not send a note"
    echo "note $1: $(echo "$out" | paste -sd ";")" >&2
    echo "$out"
}
out=$(note_delays 36)
period=$(echo "$out" | awk '$1 == "period" { print $2 }')
echo "$out" | awk -v period="$period" '$1 == "C_L" && $3 >= 0 && $3 <= period && $5 > 0.05 { found = 1 } END { exit ! found }' \
    || fail "a MIDI note on C does not sound in C_L within one period"
echo "$out" | grep -q '^D_L delay none' || fail "a MIDI note on C sounds in D_L while the parts are mixed"

click_in_editor 660 523 # ROUTING: MULTI
out=$(note_delays 38)
echo "$out" | awk -v period="$period" '$1 == "D_L" && $3 >= 0 && $3 <= period && $5 > 0.05 { found = 1 } END { exit ! found }' \
    || fail "with multi-out a MIDI note on D does not sound in D_L within one period"
echo "$out" | grep -q '^C_L delay none' || fail "with multi-out a MIDI note on D sounds in C_L"

# A new period on the running server is followed.
jack_bufsize 512 > /dev/null || fail "the server's period could not be changed"
sleep 0.5
out=$(note_delays 38)
echo "$out" | awk '$1 == "period" && $2 == 512 { found = 1 } END { exit ! found }' || fail "the server's period did not change"
echo "$out" | awk '$1 == "D_L" && $3 >= 0 && $3 <= 512 && $5 > 0.05 { found = 1 } END { exit ! found }' \
    || fail "after the period changed, a MIDI note on D does not sound within one period"

# The start-up kit's first pattern, at its Tempo of 100 BPM, as the render tool
# writes it: with every step that may play, since the app draws its steps'
# chance from a seed of its own. (The start-up kit is the factory's Leftfield.)
sed 's/ chance="[0-9]*"//g' "$(dirname "$0")/../Resources/FactoryKits/05_Leftfield_Kit.vlp" > "$work/every-step.vlp"
"$render" --kit "$work/every-step.vlp" --pattern A --bpm 100 --midi-out "$work/pattern.mid" > /dev/null

# PLAY in the pattern view plays it from the app's own clock, on its grid.
click_in_editor 655 24 # PATTERN
"$probe" play 3 "$work/pattern.mid" $left_ports > "$work/play.txt" &
player=$!
for _ in $(seq 50); do
    grep -q '^recording' "$work/play.txt" && break
    sleep 0.1
done
click_in_editor 423 24 # PLAY
wait "$player" || fail "the probe could not record"
check_on_the_grid "PLAY" "$(cat "$work/play.txt")"

# The Space bar stops it (the app's window, not a host's).
xdotool key space
silence=$("$probe" silence $left_ports)
echo "after Space: $silence"
[ "$silence" != "silent after -1" ] || fail "the Space bar did not stop the sequencer"

# The JACK transport leads: from bar 1, stopped, then from bar 3.
out=$("$probe" transport "$work/pattern.mid" $left_ports) || fail "the probe could not drive the transport"
check_on_the_grid "transport from bar 1" "$(echo "$out" | sed '/^silent after/,$d')"
check_on_the_grid "transport from bar 3" "$(echo "$out" | sed '1,/^from-bar-3/d')"
echo "$out" | grep '^silent after'
echo "$out" | grep -q '^silent after [0-9]' || fail "the sequencer kept playing after the transport stopped"
echo "$out" | grep -q '^sound-while-stopped' && fail "something sounded while the transport was stopped"

# The server stops under the app: it stays, silent, and says so; once the
# server is back, choosing the device again in the settings brings the sound back.
kill "$jackd_pid"
wait "$jackd_pid" 2> /dev/null || true
jackd_pid=""
sleep 1
kill -0 "$app_pid" 2> /dev/null || fail "the app ended with the server"
title=$(xdotool getwindowname "$window")
echo "title: $title"
[[ "$title" == *"JACK server has stopped"* ]] || fail "the window does not say that the server stopped"

start_server jackd2.log
jack_wait --wait --timeout 5 > /dev/null || fail "the JACK server did not start again"
choose_system_in_settings
[[ "$(xdotool getwindowname "$window")" != *"stopped"* ]] || fail "the window still says that the server stopped"
out=$(note_delays 38)
echo "$out" | grep -q '^D_L delay [0-9]' || fail "no sound after choosing the device again"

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
