#!/usr/bin/env bash
# Installs what is missing, builds the program (release build in build/) and
# starts it on the sample model application in models/macro. Extra arguments
# are passed to the program after the sample's command words.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)

bash scripts/install-deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DQX_TESTS=OFF
cmake --build build --target quorlix -j "$(nproc)"

# The first word names the sample's model file (its folder becomes the model
# directory); "+macro" names the file to load from it.
exec build/app/quorlix "$ROOT/models/macro/macro.QX1" +macro "$@"
