#!/usr/bin/env bash
# The command-line tool is built from the layers below the window: it must hold no component, no
# drawing, no font and no icon. Lists what it finds and fails when it finds anything.
set -euo pipefail
tool="$1"
found=$(nm -C "$tool" | grep -E 'juce::(Component|Graphics|Font|Typeface|Drawable|LookAndFeel)\b|BinaryData::' || true)
if [ -n "$found" ]; then
    echo "$tool holds window code:"
    head -n 20 <<<"$found"
    exit 1
fi
echo "$tool holds no component, drawing, font or icon"
