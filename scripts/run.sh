#!/usr/bin/env bash
# Installs what is missing, builds Release, installs the VST3 into ~/.vst3, the LV2 into ~/.lv2 and
# the xeril tool into ~/.local/bin, and starts the standalone app (or, without a display, the
# command-line host on the installed VST3 bundle).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

"$root/scripts/deps.sh"
"$root/scripts/build.sh" build -- XerilControl_VST3 XerilControl_LV2 XerilControl_Standalone xeril_host xeril

bundle="$root/build/XerilControl_artefacts/Release/VST3/XERIL Control.vst3"
installed="$HOME/.vst3/XERIL Control.vst3"
mkdir -p "$HOME/.vst3"
rm -rf "$installed"
cp -rp "$bundle" "$installed"
echo "Installed $installed"

lv2_bundle="$root/build/XerilControl_artefacts/Release/LV2/XERIL Control.lv2"
lv2_installed="$HOME/.lv2/XERIL Control.lv2"
mkdir -p "$HOME/.lv2"
rm -rf "$lv2_installed"
cp -rp "$lv2_bundle" "$lv2_installed"
echo "Installed $lv2_installed"

mkdir -p "$HOME/.local/bin"
install -m 755 "$root/build/tools/xeril" "$HOME/.local/bin/xeril"
echo "Installed $HOME/.local/bin/xeril"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec "$root/build/XerilControl_artefacts/Release/Standalone/XERIL Control"
else
    exec "$root/build/tools/xeril_host" "$installed"
fi
