#!/usr/bin/env bash
# Configures and builds one tree. Usage: scripts/build.sh BUILD_DIR [cmake args...] [-- targets...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$1"; shift
configure_args=()
targets=()
while [ $# -gt 0 ]; do
    if [ "$1" = "--" ]; then shift; targets=("$@"); break; fi
    configure_args+=("$1"); shift
done

# Build trees sit side by side in the project folder, so ccache can share JUCE's objects
# between them.
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS="time_macros,include_file_mtime,include_file_ctime"

cmake -S "$root" -B "$root/$dir" -DCMAKE_BUILD_TYPE=Release "${configure_args[@]}" >/dev/null
if [ ${#targets[@]} -gt 0 ]; then
    cmake --build "$root/$dir" --parallel "$(nproc)" --target "${targets[@]}"
else
    cmake --build "$root/$dir" --parallel "$(nproc)"
fi
