#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it; arguments pass through to qorven.
set -euo pipefail
here="$(dirname "$0")"
bash "$here/install-deps.sh"
bash "$here/build.sh" --target qorven >/dev/null
exec "$here/../build/desktop/qorven" "$@"
