#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks to build and test Kestrel: the native and mingw
# toolchains, Wine with a virtual display, the libraries, and GoogleTest built with mingw.
# Idempotent: when everything is in place it does nothing and says so.
set -euo pipefail
cd "$(dirname "$0")/.."

# --for-run: only what building the 64-bit window and running it under Wine needs (tools/run.sh):
# no 32-bit Wine or 32-bit libraries, no QEMU, NSIS, fio or native test libraries (the
# configure step of the Windows build still looks for GoogleTest and osslsigncode). A later
# run without it adds the rest.
for_run=0
[ "${1:-}" = "--for-run" ] && for_run=1
if [ $for_run -eq 1 ]; then
  packages=(
    cmake make g++ pkg-config ccache
    mingw-w64 g++-mingw-w64-x86-64-posix
    wine wine64 xvfb xdotool x11-apps imagemagick fonts-wqy-zenhei
    nlohmann-json3-dev googletest libz-mingw-w64-dev dpkg-dev python3 osslsigncode tcl
  )
  triples=(x86_64-w64-mingw32)
else
  packages=(
    cmake make g++ pkg-config ccache
    mingw-w64 g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
    wine wine64 wine32:i386 xvfb xdotool x11-apps imagemagick fonts-wqy-zenhei libx11-dev
    nlohmann-json3-dev googletest libgtest-dev libgmock-dev libbenchmark-dev
    libsgutils2-dev zlib1g-dev libminizip-dev libz-mingw-w64-dev openssl dpkg-dev
    libsqlite3-dev tcl
    qemu-system-x86 cpio python3 nsis zip unzip fio osslsigncode tesseract-ocr ninja-build
    clang libclang-rt-14-dev
    prometheus prometheus-node-exporter python3-jsonschema
  )
  triples=(x86_64-w64-mingw32 i686-w64-mingw32)
fi
did=0
sudo_cmd=""
[ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"

# wine32 runs the 32-bit build; it is an i386 package, so dpkg must know that architecture.
if [ $for_run -eq 0 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "set-up: adding the i386 architecture"
  $sudo_cmd dpkg --add-architecture i386
  did=1
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "set-up: installing ${missing[*]}"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}" >/dev/null
  did=1
fi

# apt source needs deb-src entries: when the machine has none, they are added beside the deb
# entries.
ensure_deb_src() {
  if ! grep -rqsE '^(deb-src |Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    echo "set-up: adding deb-src entries for apt source" >&2
    src=/etc/apt/sources.list.d/kestrel-deb-src.sources
    for f in /etc/apt/sources.list.d/*.sources; do
      if [ -f "$f" ] && [ "$f" != "$src" ]; then
        sed 's/^Types: deb$/Types: deb-src/' "$f"
        echo
      fi
    done | $sudo_cmd tee "$src" >/dev/null
    if grep -qs '^deb ' /etc/apt/sources.list; then
      sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list |
        $sudo_cmd tee /etc/apt/sources.list.d/kestrel-deb-src.list >/dev/null
    fi
    $sudo_cmd apt-get update -qq
  fi
}

# fetch_source PACKAGE FOLDER: unpacks Debian's source package PACKAGE into FOLDER and prints
# the source tree's path. The mirror may lack the newest (security) source: the other
# versions listed are tried in turn.
fetch_source() {
  local package=$1 folder=$2 version srcdir=""
  ensure_deb_src
  for version in "" $(apt-cache showsrc "$package" | sed -n 's/^Version: //p'); do
    (cd "$folder" && apt-get source -qq "$package${version:+=$version}" >/dev/null 2>&1) || true
    srcdir=$(find "$folder" -mindepth 1 -maxdepth 1 -type d -name "$package-*" | head -n1)
    [ -n "$srcdir" ] && break
  done
  [ -n "$srcdir" ] || { echo "set-up: apt source $package failed" >&2; return 1; }
  echo "$srcdir"
}

# GoogleTest for each Windows target, built from Debian's sources.
for triple in "${triples[@]}"; do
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

# sg3_utils' libsgutils for each Windows target, built from Debian's sg3-utils source
# package (its sources are fetched here, never kept in the repository).
need_sgutils=0
for triple in "${triples[@]}"; do
  [ -f "/opt/kestrel/$triple/lib/libsgutils2.a" ] || need_sgutils=1
done
if [ $need_sgutils -eq 1 ]; then
  work=$(mktemp -d)
  srcdir=$(fetch_source sg3-utils "$work")
  for triple in "${triples[@]}"; do
    prefix=/opt/kestrel/$triple
    [ -f "$prefix/lib/libsgutils2.a" ] && continue
    echo "set-up: building libsgutils for $triple"
    build="$work/build-$triple"
    mkdir -p "$build"
    (cd "$build" &&
      "$srcdir/configure" --host="$triple" --prefix="$prefix" --enable-static \
        --disable-shared CC="$triple-gcc-posix" >/dev/null &&
      make -C lib -j"$(nproc)" >/dev/null &&
      make -C lib install >/dev/null &&
      make -C include install >/dev/null)
  done
  rm -rf "$work"
  did=1
fi

# minizip (the zip reader and writer of zlib's contrib; the tests write archives) for each Windows target, built from Debian's
# zlib source package the same way; natively Debian's libminizip-dev is used. A static
# library only: the Windows programs carry it and zlib (libz-mingw-w64-dev's libz.a) inside,
# as Windows has no zlib1.dll.
need_minizip=0
for triple in "${triples[@]}"; do
  [ -f "/opt/kestrel/$triple/include/minizip/zip.h" ] || need_minizip=1
done
if [ $need_minizip -eq 1 ]; then
  work=$(mktemp -d)
  srcdir=$(fetch_source zlib "$work")
  if [ ! -f "$srcdir/contrib/minizip/unzip.c" ]; then
    echo "set-up: apt source zlib failed" >&2
    exit 1
  fi
  for triple in "${triples[@]}"; do
    prefix=/opt/kestrel/$triple
    [ -f "$prefix/include/minizip/zip.h" ] && continue
    echo "set-up: building minizip for $triple"
    build="$work/build-minizip-$triple"
    mkdir -p "$build" "$prefix/lib" "$prefix/include/minizip"
    for c in unzip zip ioapi; do
      "$triple-gcc-posix" -O2 -c "$srcdir/contrib/minizip/$c.c" -o "$build/$c.o"
    done
    rm -f "$prefix/lib/libminizip.a"
    "$triple-ar" rcs "$prefix/lib/libminizip.a" "$build/unzip.o" "$build/zip.o" "$build/ioapi.o"
    cp "$srcdir"/contrib/minizip/{unzip,zip,ioapi}.h "$prefix/include/minizip/"
  done
  rm -rf "$work"
  did=1
fi

# SQLite (the health history) for each Windows target, built from Debian's sqlite3 source
# package; natively Debian's libsqlite3-dev is used. The source tree's own build makes the
# one-file amalgamation (a native compiler and tclsh), which each mingw compiler builds into
# a static library: the Windows programs carry it inside. No extension loading: the
# programs load no code that a database names.
need_sqlite=0
for triple in "${triples[@]}"; do
  [ -f "/opt/kestrel/$triple/lib/libsqlite3.a" ] || need_sqlite=1
done
if [ $need_sqlite -eq 1 ]; then
  work=$(mktemp -d)
  srcdir=$(fetch_source sqlite3 "$work")
  echo "set-up: making the SQLite amalgamation"
  mkdir -p "$work/amalgamation"
  (cd "$work/amalgamation" && "$srcdir/configure" >/dev/null && make sqlite3.c >/dev/null)
  for triple in "${triples[@]}"; do
    prefix=/opt/kestrel/$triple
    [ -f "$prefix/lib/libsqlite3.a" ] && continue
    echo "set-up: building SQLite for $triple"
    mkdir -p "$prefix/lib" "$prefix/include"
    "$triple-gcc-posix" -O2 -DSQLITE_THREADSAFE=1 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DQS=0 \
      -c "$work/amalgamation/sqlite3.c" -o "$work/sqlite3-$triple.o"
    rm -f "$prefix/lib/libsqlite3.a"
    "$triple-ar" rcs "$prefix/lib/libsqlite3.a" "$work/sqlite3-$triple.o"
    cp "$work/amalgamation/sqlite3.h" "$prefix/include/"
  done
  rm -rf "$work"
  did=1
fi

# Google Benchmark for 64-bit Windows, built from Debian's benchmark source package: the
# benchmarks that draw through GDI run under Wine (bench/windows). The Debian tree asks git
# for no version; GIT_VERSION=0.0.0 makes it take the project's own. Not for --for-run.
benchmark_prefix=/opt/kestrel/x86_64-w64-mingw32
if [ $for_run -eq 0 ] && [ ! -f "$benchmark_prefix/lib/libbenchmark.a" ]; then
  echo "set-up: building Google Benchmark for x86_64-w64-mingw32"
  work=$(mktemp -d)
  srcdir=$(fetch_source benchmark "$work")
  cmake -S "$srcdir" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$benchmark_prefix" -DGIT_VERSION=0.0.0 \
    -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF \
    -DBENCHMARK_ENABLE_WERROR=OFF >/dev/null
  cmake --build "$work/build" -j"$(nproc)" >/dev/null
  cmake --install "$work/build" >/dev/null
  rm -rf "$work"
  did=1
fi

# A Wine prefix of our own, made once (the first start of Wine takes a while). One made
# while only wine64 was installed has no 32-bit system folder and runs no 32-bit program:
# it is made anew, once the programs still running in it have ended.
prefix=${KESTREL_WINEPREFIX:-$HOME/.cache/kestrel-wine}
if [ $for_run -eq 0 ] && [ -f "$prefix/system.reg" ] &&
  [ ! -f "$prefix/drive_c/windows/syswow64/kernel32.dll" ]; then
  echo "set-up: the Wine prefix lacks the 32-bit side: making it anew"
  if ! WINEPREFIX=$prefix timeout 600 wineserver -w; then
    echo "set-up: Wine still runs in $prefix; run the set-up again once it has ended" >&2
    exit 1
  fi
  rm -rf "$prefix"
fi
if [ ! -f "$prefix/system.reg" ]; then
  echo "set-up: creating the Wine prefix"
  tools/wine-run.sh wineboot -i >/dev/null 2>&1 || true
  WINEPREFIX=$prefix wineserver -w  # the registry files are written when Wine ends
  did=1
fi

# Xvfb runs no window manager: Wine must not wait for one to map and unmap windows, which
# costs two seconds per window shown or hidden.
if ! grep -q '"Managed"="N"' "$prefix/user.reg" 2>/dev/null; then
  echo "set-up: Wine windows unmanaged (no window manager on the virtual display)"
  tools/wine-run.sh reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  did=1
fi

# The program names Windows' own faces for Chinese, Japanese and Korean texts; Wine has none
# of them, so they stand for WenQuanYi Zen Hei, which covers all three scripts. Tahoma keeps
# its own (Latin and Cyrillic) font; mapping MS UI Gothic would make Wine take it for Tahoma.
cjk_faces=("Microsoft YaHei" "Microsoft JhengHei" "Meiryo UI" "Malgun Gothic")
if ! grep -q '"Malgun Gothic"="WenQuanYi Zen Hei"' "$prefix/user.reg" 2>/dev/null; then
  echo "set-up: Wine maps the East Asian faces to WenQuanYi Zen Hei"
  for face in "${cjk_faces[@]}"; do
    tools/wine-run.sh reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" \
      /d "WenQuanYi Zen Hei" /f >/dev/null 2>&1
  done
  did=1
fi

# Message boxes, task dialogs, tooltips and menus are drawn by Wine in Tahoma (the dialogs'
# "MS Shell Dlg" and the system's menu and tooltip fonts stand for it) or Microsoft Sans
# Serif: their Chinese, Japanese and Korean letters come from the fonts linked to those faces,
# which in Wine's default list are Windows' own and missing here. WenQuanYi Zen Hei goes first.
link_key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink'
if ! grep -q '^"Tahoma"=str(7):"wqy-zenhei.ttc' "$prefix/system.reg" 2>/dev/null; then
  echo "set-up: Wine links WenQuanYi Zen Hei to the dialogs' and menus' faces"
  for face in "Tahoma" "Microsoft Sans Serif"; do
    links=$(tools/wine-run.sh reg query "$link_key" /v "$face" 2>/dev/null | tr -d '\r' |
      sed -n 's/.*REG_MULTI_SZ *//p')
    tools/wine-run.sh reg add "$link_key" /v "$face" /t REG_MULTI_SZ \
      /d "wqy-zenhei.ttc,WenQuanYi Zen Hei${links:+\\0$links}" /f >/dev/null 2>&1
  done
  WINEPREFIX=$prefix wineserver -w
  did=1
fi

[ $did -eq 1 ] && echo "set-up: done" || echo "set-up: everything is already in place"
