#!/usr/bin/env bash
# Installs what is needed, builds the optimised program and runs it on the default data.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release
cmake --build --preset release --target qTiklinsGameDovel
cd data
exec ../build/release/qTiklinsGameDovel "$@"
