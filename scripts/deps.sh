#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the demo need, when missing (an X
# server with a window manager for the tests that need a real screen, scripts/with-screen.sh).
# Further package names given as arguments are installed the same way.
set -euo pipefail

PACKAGES=(
    build-essential cmake pkg-config
    qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-odbc libgl1-mesa-dev
    qt6-translations-l10n
    unixodbc unixodbc-dev tdsodbc libsqliteodbc libsqlite3-dev libicu-dev tzdata
    fonts-dejavu-core libpam0g-dev libpam-wrapper libkrb5-dev libssl-dev
    fonts-liberation2 fonts-crosextra-carlito poppler-utils
    openssl
    libxlsxwriter-dev zlib1g-dev python3
    desktop-file-utils
    xvfb xauth openbox
)
PACKAGES+=("$@")

missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    SUDO=""
    [ "$(id -u)" = 0 ] || SUDO="sudo"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
