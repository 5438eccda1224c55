#!/usr/bin/env bash
# The built LV2 bundle as LV2 hosts read it: lilv lists it under its https URI and reads its ports,
# its Turtle declares the 95 parameters under the names hosts show, with float bounds, and the
# licence, each binary exports only its entry point, and the build step that wrote that Turtle
# leaves the builder's home folder alone.
#
# Usage: lv2_bundle_test.sh "path/to/XERIL Control.lv2" path/to/juce_lv2_helper.sh
# Exits with 77 (skipped) when lilv's tools or serdi are not installed.
set -euo pipefail

uri="https://quenthal.example/plugins/xeril-control"

fail() {
    echo "lv2_bundle: FAIL: $*" >&2
    exit 1
}

[[ $# -eq 2 ]] || fail "usage: $0 <path to the XERIL Control.lv2 bundle> <path to the LV2 helper script>"
[[ -d $1 ]] || fail "no LV2 bundle at '$1'"
[[ -x $2 ]] || fail "no LV2 helper script at '$2'"

for tool in lv2ls lv2info serdi; do
    if ! command -v "$tool" >/dev/null; then
        echo "lv2_bundle: skipped: $tool is not installed (Debian packages lilv-utils and serdi)"
        exit 77
    fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/xeril-lv2.XXXXXX")
trap 'rm -rf "$work"' EXIT
bundle=$work/lv2/$(basename "$1")
mkdir -p "$work/lv2"
cp -Rp "$1" "$bundle"

# Only this bundle is on the path, so whatever lilv lists comes from it.
export LV2_PATH=$work/lv2
listed=$(lv2ls)
[[ $listed == "$uri" ]] || fail "lv2ls lists '$listed', expected only $uri"

info=$(lv2info "$uri")
grep -q "^[[:space:]]*Name:[[:space:]]*XERIL Control$" <<<"$info" || fail "lv2info shows no name 'XERIL Control'"
grep -q "^[[:space:]]*Author:[[:space:]]*Quenthal$" <<<"$info" || fail "lv2info shows no author 'Quenthal'"

# Each port of lv2info's listing as one line: its types (the "Type:" line and the lines that
# continue it), sorted.
ports=$(awk '/^\tPort [0-9]+:/ { if (p != "") print p; p = ""; types = 0; next }
             /^\t\tType:/ { p = $2; types = 1; next }
             types && /^\t\t[[:space:]]+http/ { p = p " " $1; next }
             { types = 0 }
             END { if (p != "") print p }' <<<"$info" |
        sed -e 's#http://lv2plug.in/ns/lv2core\##lv2core:#g' -e 's#http://lv2plug.in/ns/ext/atom\##atom:#g' |
        while read -r types; do tr ' ' '\n' <<<"$types" | sort | tr '\n' ' '; echo; done)
count_ports() { grep -c -- "$1" <<<"$ports" || true; }
[[ $(count_ports "^lv2core:AudioPort lv2core:OutputPort $") -eq 2 ]] || fail "expected 2 audio outputs, lv2info shows: $ports"
[[ $(count_ports "lv2core:AudioPort lv2core:InputPort") -eq 0 ]] || fail "an instrument has no audio input, lv2info shows: $ports"
[[ $(count_ports "^atom:AtomPort lv2core:InputPort $") -eq 1 ]] || fail "expected 1 atom input, lv2info shows: $ports"
[[ $(count_ports "^atom:AtomPort lv2core:OutputPort $") -eq 1 ]] || fail "expected 1 atom output, lv2info shows: $ports"

# The atom ports carry MIDI, every kind of it as raw bytes.
triples=$(serdi -i turtle -o ntriples "$bundle/dsp.ttl")
midi_ports=$(grep -c '<http://lv2plug.in/ns/ext/atom#supports> <http://lv2plug.in/ns/ext/midi#MidiEvent>' <<<"$triples" || true)
[[ $midi_ports -eq 2 ]] || fail "expected MIDI on 2 atom ports, the Turtle has $midi_ports"

# The parameters: 95, each writable, each under a name of its own.
param_type='<http://www.w3.org/1999/02/22-rdf-syntax-ns#type> <http://lv2plug.in/ns/lv2core#Parameter>'
params=$(grep -F -- "$param_type" <<<"$triples" | cut -d ' ' -f 1 | sort)
[[ $(wc -l <<<"$params") -eq 95 ]] || fail "the Turtle declares $(wc -l <<<"$params") parameters, expected 95"
writable=$(grep -F -- "<$uri> <http://lv2plug.in/ns/ext/patch#writable>" <<<"$triples" | cut -d ' ' -f 3 | sort)
[[ $writable == "$params" ]] || fail "the plug-in's writable properties are not its 95 parameters"
labels=$(grep -F -- '<http://www.w3.org/2000/01/rdf-schema#label>' <<<"$triples" | grep -F -- "<$uri:" |
         grep -v ':paramgroup_\|:output_group_' | sed -E 's/^[^ ]+ [^ ]+ "(.*)" \.$/\1/')
[[ $(sort -u <<<"$labels" | wc -l) -eq 95 ]] || fail "the 95 parameters do not have 95 different names"

# A few parameters as the VST3 shows them: name, range and default, in the plug-in's own units,
# written as floats as LV2 wants them (JUCE writes whole numbers as integers).
expect_parameter() {
    local id=$1 name=$2 min=$3 max=$4 default=$5 subject
    subject="<$uri:$id>"
    grep -qF -- "$subject <http://www.w3.org/2000/01/rdf-schema#label> \"$name\" ." <<<"$triples" \
        || fail "parameter $id is not named '$name'"
    for bound in "minimum:$min" "maximum:$max" "default:$default"; do
        grep -qF -- "$subject <http://lv2plug.in/ns/lv2core#${bound%%:*}> \"${bound#*:}\"" <<<"$triples" \
            || fail "parameter $id has no ${bound%%:*} ${bound#*:}"
    done
}
expect_parameter MOD1_SRC "Source1" 0.0 12.0 0.0
expect_parameter OSC2_DETUNE "OSC2 Detune" 0.0 1023.0 512.0
expect_parameter FLT_CUTOFF "FLT Cutoff" 0.0 1023.0 1023.0
expect_parameter AMP_VOLUME "Volume" 0.0 1023.0 1023.0
expect_parameter VIBR_RATE "Vibrato Rate" 0.0 1023.0 0.0
decimal='^^<http://www.w3.org/2001/XMLSchema#decimal>'
for bound in default minimum maximum; do
    [[ $(grep -cF -- "<http://lv2plug.in/ns/lv2core#$bound> \"" <<<"$triples") -eq \
       $(grep -F -- "<http://lv2plug.in/ns/lv2core#$bound> \"" <<<"$triples" | grep -cF -- "\"$decimal") ]] \
        || fail "a parameter's lv2:$bound is not a float"
done

# The licence, GPL 3.0 or later, as the plug-in's description names it.
grep -qF -- "<$uri> <http://usefulinc.com/ns/doap#license> <http://spdx.org/licenses/GPL-3.0-or-later> ." <<<"$triples" \
    || fail "the Turtle names no licence GPL-3.0-or-later"

binary=$(sed -n '/a lv2:Plugin/,/\.$/ s/.*lv2:binary <\(.*\)>.*/\1/p' "$bundle/manifest.ttl" | sed 's/%20/ /g')
[[ -f $bundle/$binary ]] || fail "the manifest names no plug-in binary in the bundle ('$binary')"

# Each binary shows hosts its one entry point and nothing else: the plug-in's lv2_descriptor, the
# window's lv2ui_descriptor, in a binary of its own as the manifest names it.
ui_binary=$(sed -n '/a ui:X11UI/,/\.$/ s/.*lv2:binary <\(.*\)>.*/\1/p' "$bundle/manifest.ttl" | sed 's/%20/ /g')
[[ -f $bundle/$ui_binary ]] || fail "the manifest names no window binary in the bundle ('$ui_binary')"
if command -v nm >/dev/null; then
    exports() { nm -D --defined-only "$1" | awk '{ print $3 }' | tr '\n' ' '; }
    [[ $(exports "$bundle/$binary") == "lv2_descriptor " ]] || fail "the plug-in's binary exports: $(exports "$bundle/$binary")"
    [[ $(exports "$bundle/$ui_binary") == "lv2ui_descriptor " ]] || fail "the window's binary exports: $(exports "$bundle/$ui_binary")"
fi

# The build writes the Turtle by running the helper, which constructs the plug-in, and the plug-in
# makes its preset folder in the home folder: run that step again with an empty home and check
# that it writes the Turtle and leaves the home folder empty.
home=$work/home
mkdir -p "$home"
rm "$bundle/dsp.ttl"
HOME=$home XDG_CONFIG_HOME=$home/.config "$2" "$bundle/$binary" >"$work/helper.log" 2>&1 \
    || { cat "$work/helper.log" >&2; fail "the LV2 helper failed"; }
[[ -s $bundle/dsp.ttl ]] || fail "the LV2 helper wrote no dsp.ttl"
[[ -z $(ls -A "$home") ]] || fail "the LV2 helper wrote into the home folder: $(cd "$home" && find . | head -n 5 | tr '\n' ' ')"

echo "lv2_bundle: ok: $uri with 2 audio outputs, MIDI in and out, 95 parameters; the build's helper leaves HOME alone"
