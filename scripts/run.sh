#!/usr/bin/env bash
# Installs what is missing, builds Release, installs the VST3 into ~/.vst3 and the xeril tool into
# ~/.local/bin, and starts the standalone app (or, without a display, the command-line host on the
# installed bundle).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

"$root/scripts/deps.sh"
"$root/scripts/build.sh" build -- XerilControl_VST3 XerilControl_Standalone xeril_host xeril

bundle="$root/build/XerilControl_artefacts/Release/VST3/XERIL Control.vst3"
installed="$HOME/.vst3/XERIL Control.vst3"
mkdir -p "$HOME/.vst3"
rm -rf "$installed"
cp -rp "$bundle" "$installed"
echo "Installed $installed"

mkdir -p "$HOME/.local/bin"
install -m 755 "$root/build/tools/xeril" "$HOME/.local/bin/xeril"
echo "Installed $HOME/.local/bin/xeril"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec "$root/build/XerilControl_artefacts/Release/Standalone/XERIL Control"
else
    exec "$root/build/tools/xeril_host" "$installed"
fi
