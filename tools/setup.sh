#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks to build and test Kestrel: the native and mingw
# toolchains, Wine with a virtual display, the libraries, and GoogleTest built with mingw.
# Idempotent: when everything is in place it does nothing and says so.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  cmake make g++ pkg-config
  mingw-w64 g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
  wine wine64 xvfb xdotool x11-apps imagemagick
  nlohmann-json3-dev googletest libgtest-dev libgmock-dev libbenchmark-dev
  libsgutils2-dev zlib1g-dev libz-mingw-w64-dev openssl dpkg-dev
)
did=0

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "set-up: installing ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}" >/dev/null
  did=1
fi

# GoogleTest for each Windows target, built from Debian's sources.
for triple in x86_64-w64-mingw32 i686-w64-mingw32; do
  prefix=/opt/kestrel/$triple
  [ -f "$prefix/lib/libgtest.a" ] && continue
  echo "set-up: building GoogleTest for $triple"
  toolchain=$PWD/cmake/mingw-w64-${triple%%-*}.cmake
  work=$(mktemp -d)
  cmake -S /usr/src/googletest -B "$work" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_GMOCK=ON \
    -Dgtest_force_shared_crt=ON >/dev/null
  cmake --build "$work" -j"$(nproc)" >/dev/null
  cmake --install "$work" >/dev/null
  rm -rf "$work"
  did=1
done

# A Wine prefix of our own, made once (the first start of Wine takes a while).
if [ ! -f "${KESTREL_WINEPREFIX:-$HOME/.cache/kestrel-wine}/system.reg" ]; then
  echo "set-up: creating the Wine prefix"
  tools/wine-run.sh wineboot -i >/dev/null 2>&1 || true
  did=1
fi

# Xvfb runs no window manager: Wine must not wait for one to map and unmap windows, which
# costs two seconds per window shown or hidden.
prefix=${KESTREL_WINEPREFIX:-$HOME/.cache/kestrel-wine}
if ! grep -q '"Managed"="N"' "$prefix/user.reg" 2>/dev/null; then
  echo "set-up: Wine windows unmanaged (no window manager on the virtual display)"
  tools/wine-run.sh reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  did=1
fi

[ $did -eq 1 ] && echo "set-up: done" || echo "set-up: everything is already in place"
