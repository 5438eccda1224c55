#!/usr/bin/env bash
# The built standalone app on a display of its own (Xvfb), started with a damaged settings file:
# the 17 bytes "<PROPERTIES><??>?" on which JUCE's own XML parser spins for ever. The app must
# open its window within seconds, with the notice bar above the editor, and go on running.
#
# Usage: standalone_app_test.sh "path/to/XERIL Control" OUTPUT_FOLDER
# Leaves a screenshot of the whole screen in OUTPUT_FOLDER/standalone-damaged-settings.png.
# Exits with 77 (skipped) when xvfb-run, xwininfo or ImageMagick is not installed.
set -euo pipefail

fail() {
    echo "standalone_app: FAIL: $*" >&2
    exit 1
}

[[ $# -eq 2 ]] || fail "usage: $0 <path to the standalone app> <output folder>"
[[ -x $1 ]] || fail "no standalone app at '$1'"

for tool in xvfb-run xwininfo import convert; do
    if ! command -v "$tool" >/dev/null; then
        echo "standalone_app: skipped: $tool is not installed (Debian packages xvfb, x11-utils, imagemagick)"
        exit 77
    fi
done

app=$1
shot=$2/standalone-damaged-settings.png
home=$(mktemp -d "${TMPDIR:-/tmp}/xeril-standalone.XXXXXX")
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/.config"
printf '<PROPERTIES><??>?' >"$home/.config/XERIL Control.settings"
rm -f "$shot"

# Runs on the virtual display: starts the app, waits for its window, photographs the screen and
# prints the window's geometry, the colour where the notice bar's accent stripe belongs, and
# whether the app is still running.
cat >"$home/on-display.sh" <<'INNER'
set -u
app=$1 shot=$2
"$app" >/dev/null 2>&1 &
pid=$!
geometry=""
for _ in $(seq 1 100); do
    sleep 0.2
    geometry=$(xwininfo -root -tree | sed -n 's/.*"XERIL Control": ("XERIL Control" "XERIL Control")  *\([0-9]*x[0-9]*+[0-9]*+[0-9]*\).*/\1/p' | head -n 1)
    [[ -n $geometry ]] && break
done
if [[ -n $geometry ]]; then
    sleep 1
    import -window root "$shot"
    x=$(echo "$geometry" | cut -d+ -f2) y=$(echo "$geometry" | cut -d+ -f3)
    # The menu bar is 24 pixels high; the notice bar's stripe runs down its left edge.
    echo "window $geometry"
    echo "stripe $(convert "$shot" -format "%[hex:p{$((x + 2)),$((y + 24 + 20))}]" info:)"
fi
kill -0 "$pid" 2>/dev/null && echo "running"
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
exit 0
INNER

report=$(HOME=$home xvfb-run -a -s "-screen 0 1280x1024x24" bash "$home/on-display.sh" "$app" "$shot")
echo "$report"

grep -q '^window ' <<<"$report" || fail "the app opened no window within 20 seconds"
grep -q '^window 1000x734+' <<<"$report" || fail "the window is not the editor with the menu bar and the notice bar"
grep -q '^stripe EB460A' <<<"$report" || fail "no notice bar where it belongs (see $shot)"
grep -q '^running$' <<<"$report" || fail "the app did not keep running"
echo "standalone_app: ok (screenshot: $shot)"
