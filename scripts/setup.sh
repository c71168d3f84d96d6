#!/usr/bin/env bash
# Installs the dependencies, builds the plug-in in Release, installs the bundle
# where hosts look (~/.vst3) and loads the installed bundle once to show it works.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-dependencies.sh

# The same build folder as scripts/test.sh, so whichever runs second reuses what
# the first compiled.  Every option is set here, so a cache left by the other
# script never decides what this one builds; only the bundle and the load check
# are built.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMARIS_BUILD_TESTS=OFF -DLUMARIS_BUILD_BENCHMARKS=OFF
cmake --build build -j "$(nproc)" --target TKValeLumaris_VST3 lumaris_hostcheck

bundle="build/plugin/TKValeLumaris_artefacts/Release/VST3/TKVale Lumaris.vst3"
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/TKVale Lumaris.vst3"
cp -R "$bundle" "$HOME/.vst3/"

build/tools/lumaris_hostcheck "$HOME/.vst3/TKVale Lumaris.vst3"
