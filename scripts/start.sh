#!/usr/bin/env bash
# Installs what is missing, builds, and starts the browser.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_packages "${RUN_PACKAGES[@]}"
build_project
exec "$BUILD_DIR/halvien-orb-browser" "$@"
