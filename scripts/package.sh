#!/usr/bin/env bash
# Builds the Debian package tarvoantrepo_VERSION-1_amd64.deb in the repository folder from a
# Release build in build-paket/ (the project's libraries static: the programs are single
# files), with Debian's hardening flags. Then checks it with lintian and desktop-file-validate.
set -euo pipefail
cd "$(dirname "$0")/.."
# dpkg-shlibdeps computes the dependencies, help2man writes the manual pages
bash scripts/deps.sh dpkg-dev help2man lintian desktop-file-utils
export QT_QPA_PLATFORM=offscreen
eval "$(dpkg-buildflags --export=sh)"
export CXXFLAGS="$CXXFLAGS $CPPFLAGS"

cmake -S . -B build-paket -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DTARVO_PAKET=ON \
    -DTARVO_WERROR=OFF -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build build-paket -j"$(nproc)" --target TarvoAntrepo tarvows tarvo_demodb paket_belgeleri
rm -f build-paket/tarvoantrepo_*.deb
(cd build-paket && cpack -G DEB >/dev/null)
deb="$(ls build-paket/tarvoantrepo_*_amd64.deb)"
cp "$deb" .
deb="$(basename "$deb")"

desktop-file-validate packaging/tarvoantrepo.desktop
# errors fail the build; warnings and notes are shown
lintian --fail-on error --info "$deb"
echo "$deb"
