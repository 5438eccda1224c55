#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the host checks need; does nothing
# when they are all present already.
set -euo pipefail

packages=(
    build-essential cmake pkg-config ccache clang libclang-rt-14-dev
    juce-modules-source fonts-roboto-unhinted
    libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxrandr-dev libxinerama-dev
    libxcursor-dev libxext-dev libgl-dev libgtk-3-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libexpat1-dev
    xvfb xauth imagemagick x11-utils
    # The LV2 bundle's checks: lilv reads it as hosts do, serdi parses its Turtle.
    lilv-utils serdi
    # What the prebuilt validators (pluginval, the VST3 SDK's validator) load at run time.
    libasound2 libfreetype6 libpng16-16 libjpeg62-turbo libflac12 libvorbisenc2 libvorbisfile3 libogg0 zlib1g
    # lv2lint's libraries, and LV2's own bundles that it checks a plug-in against.
    liblilv-0-0 libelf1 lv2-dev
)
if [ "${XERIL_WITH_ARDOUR:-0}" = 1 ]; then
    packages+=(ardour)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=""
    [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $sudo_cmd apt-get update -q
    $sudo_cmd apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
