#!/usr/bin/env bash
# Builds the picture tools and renders the widget sheet and every single scene, without a display.
# Usage: tools/gallery.sh [OUT_DIR]   (default: gallery/ in the build folder)
#        BUILD_DIR=build-x tools/gallery.sh ...   to use another build folder (default build-ui)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-build-ui}"
out="${1:-$root/$build/gallery}"

"$root/scripts/build.sh" "$build" -- widget_gallery render_component
mkdir -p "$out"
"$root/$build/tools/widget_gallery" "$out/sheet.png"
for scene in $("$root/$build/tools/render_component" --list); do
    "$root/$build/tools/render_component" "$scene" "$out/$scene.png"
done
echo "sheet and $(ls "$out" | wc -l) pictures in $out"
