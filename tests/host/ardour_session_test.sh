#!/usr/bin/env bash
# A real DAW round trip: Ardour 7, driven headless by ardour7-lua on its dummy backend, loads the
# VST3 or the LV2 bundle into a MIDI track, sets two parameters, plays MIDI through the track and
# saves the session; new Ardour processes then reload it and check what the plug-in reports.
#
# Usage: ardour_session_test.sh vst3|lv2 "path/to/XERIL Control.vst3|.lv2"
set -euo pipefail

fail() {
    echo "ardour_session: FAIL: $*" >&2
    exit 1
}

[[ $# -eq 2 && ( $1 == vst3 || $1 == lv2 ) ]] || fail "usage: $0 vst3|lv2 <path to the XERIL Control bundle>"
format=$1
[[ -d $2 ]] || fail "no $format bundle at '$2'"

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd -P)
bundle=$(cd "$2" && pwd -P)

ardour_lua=$(command -v ardour7-lua) || fail "ardour7-lua is not installed"
# The wrapper knows where Ardour keeps its libraries and helper programs.
ardour_lib=$(sed -n 's/^export ARDOUR_DLL_PATH=//p' "$ardour_lua" | head -n 1)
ardour_lib=${ardour_lib:-/usr/lib/ardour7}

# Values under test, in the plug-in's own units: neither is a default.
cutoff=700
source_choice=5

# Everything Ardour and the plug-in write (settings, scan cache, presets, sessions) goes into a
# fresh folder, never into the user's.
work=$(mktemp -d "${TMPDIR:-/tmp}/xeril-ardour.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM
export HOME=$work/home
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
mkdir -p "$XDG_CONFIG_HOME/ardour7/scripts" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$HOME/.vst3" "$HOME/.lv2"
# Headless on purpose, as on CI, whatever the calling shell has; Ardour finds LV2 bundles in
# ~/.lv2, as a user's would be.
unset DISPLAY WAYLAND_DISPLAY LV2_PATH
cp "$here/ardour_midi_probe.lua" "$XDG_CONFIG_HOME/ardour7/scripts/"

# Runs one step of ardour_session.lua in its own Ardour process and keeps its RESULT line.
result=
run_ardour() {
    local log reason
    log=$work/$1-$(basename "$2").log
    if ! (cd "$work" && timeout -k 10 120 "$ardour_lua" "$here/ardour_session.lua" "$format" "$@" >"$log" 2>&1 </dev/null); then
        cat "$log" >&2
        reason=$(grep -m 1 '^FAIL: ' "$log" | sed 's/^FAIL: //') || reason="Ardour exited abnormally (log above)"
        fail "$format $1 $(basename "$2"): $reason"
    fi
    result=$(grep -m 1 '^RESULT: ' "$log" | sed 's/^RESULT: //') || { cat "$log" >&2; fail "$1 step printed no result"; }
}

saved=$work/saved
session_file=$saved/xeril.ardour

if [[ $format == lv2 ]]; then
    cp -Rp "$bundle" "$HOME/.lv2/"

    run_ardour create "$saved" "$cutoff" "$source_choice"
    played=$result
    [[ -f $session_file ]] || fail "Ardour saved no session file"

    # Ardour keeps no value of an LV2 plug-in's properties in the session, only the plug-in's own
    # state; were that to change, the reload below would prove less.
    grep -q '<Controllable name="property-[^"]*FLT_CUTOFF"' "$session_file" || fail "unexpected <Controllable> layout in the saved session"
    ! grep -q '<Controllable name="property-[^>]* value=' "$session_file" || fail "the saved session holds values of the plug-in's properties"
    grep -q '<lv2 [^>]*state-dir="' "$session_file" || fail "the saved session holds no plug-in state"

    run_ardour reload "$saved" "$cutoff" "$source_choice"
    from_state=$result

    # Control: without the plug-in's state, the values must not come back.
    no_state=$work/no-state
    cp -Rp "$saved" "$no_state"
    sed -i 's/\(<lv2 [^>]*\) state-dir="[^"]*"/\1/' "$no_state/xeril.ardour"
    rm -rf "$no_state/plugins"
    ! grep -q 'state-dir=' "$no_state/xeril.ardour" || fail "unexpected <lv2> layout in the saved session"
    run_ardour absent "$no_state" "$cutoff" "$source_choice"

    echo "ardour_session: ok: LV2 $played; restored from the plug-in's state after reload ($from_state)"
    exit 0
fi

scanner=$ardour_lib/ardour-vst3-scanner
[[ -x $scanner ]] || fail "Ardour's VST3 scanner is not at $scanner"

plugin=$HOME/.vst3/$(basename "$bundle")
cp -Rp "$bundle" "$plugin"
so=$(find "$plugin/Contents" -path '*-linux/*.so' | head -n 1)
[[ -n $so ]] || fail "the bundle has no Linux module under Contents/"
# Ardour trusts the scan cache only when it is strictly newer than the module; a bundle built
# within the same second as the scan, or stamped by a clock ahead of this one, would be skipped.
touch -d "@$(($(date +%s) - 60))" "$so"

scan_log=$work/scan.log
if ! LD_LIBRARY_PATH=$ardour_lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH} \
        timeout -k 10 120 "$scanner" -f "$plugin" >"$scan_log" 2>&1; then
    cat "$scan_log" >&2
    fail "Ardour's VST3 scanner could not load the plug-in"
fi
cache=$(find "$XDG_CACHE_HOME" -name '*.v3i' | head -n 1)
if [[ -z $cache ]] || ! grep -q 'name="XERIL Control"' "$cache"; then
    cat "$scan_log" >&2
    fail "Ardour's VST3 scanner found no XERIL Control plug-in in the bundle"
fi
[[ $cache -nt $so ]] || fail "the scan cache is not newer than the module, so Ardour would ignore it"

run_ardour create "$saved" "$cutoff" "$source_choice"
played=$result
[[ -f $session_file ]] || fail "Ardour saved no session file"

# The session as saved, as a user would reopen it.
run_ardour reload "$saved" "$cutoff" "$source_choice"

# Ardour keeps its own copy of each parameter next to the plug-in's state (<Port> values and
# <Controllable> values). Drop the first and give the second other values: only the plug-in's
# state chunk can then bring the tested values back.
state_only=$work/state-only
cp -Rp "$saved" "$state_only"
sed -i -e '/<Port id="[0-9]*" value="[^"]*"\/>/d' \
    -e 's/\(<Controllable name="FLT Cutoff" [^>]*value="\)[^"]*"/\10.25"/' \
    -e 's/\(<Controllable name="Source1" [^>]*value="\)[^"]*"/\10.0833"/' \
    "$state_only/xeril.ardour"
grep -q '<chunk>' "$state_only/xeril.ardour" || fail "the saved session holds no plug-in state chunk"
! grep -q '<Port id=' "$state_only/xeril.ardour" || fail "unexpected <Port> layout in the saved session"
[[ $(grep -c -e '<Controllable name="FLT Cutoff" [^>]*value="0.25"' \
             -e '<Controllable name="Source1" [^>]*value="0.0833"' "$state_only/xeril.ardour") -eq 2 ]] \
    || fail "unexpected <Controllable> layout in the saved session"
run_ardour reload "$state_only" "$cutoff" "$source_choice"
from_state=$result

# Control: without the chunk as well, the values must not come back, or the step above proved
# nothing about the plug-in's state.
no_state=$work/no-state
cp -Rp "$state_only" "$no_state"
sed -i '/<chunk>.*<\/chunk>/d' "$no_state/xeril.ardour"
! grep -q '<chunk>' "$no_state/xeril.ardour" || fail "unexpected <chunk> layout in the saved session"
run_ardour absent "$no_state" "$cutoff" "$source_choice"

echo "ardour_session: ok: VST3 $played; restored from the plug-in's state after reload ($from_state)"
