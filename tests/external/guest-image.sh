#!/usr/bin/env bash
# Builds the initramfs of the QEMU guest: busybox, the kernel modules that reach an AHCI or
# PIIX IDE disk through SCSI and an NVMe controller (loaded in dependency order), sg3_utils,
# nvme-cli and smartmontools' smartctl for an independent view of the disks, the guest's init script and the
# kestrel-cli-linux given as argument.
# The kernel, busybox, sg3_utils, nvme-cli and smartmontools are Debian packages fetched with apt-get
# download into a cache and unpacked there; the host's own boot set-up is never touched.
#
# usage: guest-image.sh KESTREL_CLI_LINUX OUTPUT_DIR
#   OUTPUT_DIR receives vmlinuz and initramfs.cpio.gz
set -euo pipefail
cli=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
cache=${KESTREL_GUEST_CACHE:-$HOME/.cache/kestrel-guest}
mkdir -p "$cache/debs" "$out"

# The kernel that linux-image-amd64 currently names, and the user-space packages.
kernel_of_the_day() {
  apt-cache depends linux-image-amd64 2>/dev/null |
    sed -n 's/^ *Depends: \(linux-image-[0-9].*-amd64\)$/\1/p' | head -n1
}
kernel_package=$(kernel_of_the_day)
if [ -z "$kernel_package" ]; then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  kernel_package=$(kernel_of_the_day)
fi
if [ -z "$kernel_package" ]; then
  echo "guest-image: apt knows no linux-image-amd64" >&2
  exit 1
fi
packages=("$kernel_package" busybox-static sg3-utils libsgutils2-1.46-2 nvme-cli libnvme1 smartmontools)
for p in "${packages[@]}"; do
  if ! ls "$cache/debs/${p}_"*.deb >/dev/null 2>&1; then
    echo "guest-image: downloading $p"
    (cd "$cache/debs" && apt-get download -qq "$p" 2>&1 | grep -v '^W: Download is performed unsandboxed' || true)
    ls "$cache/debs/${p}_"*.deb >/dev/null
  fi
done

tree="$cache/unpacked-$kernel_package"
# Unpacked anew when the package list changes.
if [ "$(cat "$tree/.complete" 2>/dev/null)" != "${packages[*]}" ]; then
  rm -rf "$tree"
  mkdir -p "$tree"
  for p in "${packages[@]}"; do dpkg-deb -x "$(ls "$cache/debs/${p}_"*.deb | head -n1)" "$tree"; done
  echo "${packages[*]}" > "$tree/.complete"
fi
release=${kernel_package#linux-image-}
moddir="$tree/lib/modules/$release/kernel"

# Modules in dependency order, read from each module's own "depends=" field.
declare -A module_file=() loaded=()
while IFS= read -r f; do module_file[$(basename "$f" .ko | tr - _)]=$f; done < <(find "$moddir" -name '*.ko')
order=()
add_module() {
  local name=${1//-/_}
  [ -n "${loaded[$name]:-}" ] && return
  local file=${module_file[$name]:-}
  if [ -z "$file" ]; then
    echo "guest-image: module $name not in $kernel_package" >&2
    exit 1
  fi
  loaded[$name]=1
  local deps
  deps=$(tr '\0' '\n' < "$file" | sed -n 's/^depends=//p' | head -n1)
  local d
  for d in ${deps//,/ }; do add_module "$d"; done
  order+=("$file")
}
for m in scsi_mod sd_mod sg libata libahci ahci ata_piix nvme; do add_module "$m"; done

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root"/{bin,sbin,dev,proc,sys,tmp,modules,lib64,usr/lib/x86_64-linux-gnu,lib/x86_64-linux-gnu}
cp "$tree/bin/busybox" "$root/bin/busybox"
for tool in sh mount insmod sleep cat ls echo poweroff sed grep readlink dd dmesg; do
  ln -s busybox "$root/bin/$tool"
done
for f in "${order[@]}"; do
  cp "$f" "$root/modules/"
  basename "$f" >> "$root/modules/order"
done
# sg3_utils and the libraries they need: Debian's libsgutils and the host's C library.
cp "$tree/usr/bin/sg_sat_identify" "$tree/usr/bin/sg_raw" "$root/bin/"
cp -L "$tree/usr/lib/x86_64-linux-gnu/libsgutils2-1.46.so.2" "$root/usr/lib/x86_64-linux-gnu/"
cp -L /lib/x86_64-linux-gnu/libc.so.6 "$root/lib/x86_64-linux-gnu/"
cp -L /lib64/ld-linux-x86-64.so.2 "$root/lib64/"
# nvme-cli (with Debian's libnvme) and smartctl, with the host's copies of the rest of what
# they load.
for tool in "$tree/usr/sbin/nvme" "$tree/usr/sbin/smartctl"; do
  cp "$tool" "$root/bin/"
  LD_LIBRARY_PATH="$tree/usr/lib/x86_64-linux-gnu" ldd "$tool" |
    sed -n 's/.* => \(\/[^ ]*\) .*/\1/p' | grep -v '/libc\.so' | while IFS= read -r library; do
      cp -L "$library" "$root/usr/lib/x86_64-linux-gnu/"
    done
done
cp "$cli" "$root/bin/kestrel-cli-linux"
cp "$here/guest-init.sh" "$root/init"
chmod +x "$root/init"
(cd "$root" && find . | cpio -o -H newc --quiet | gzip -1) > "$out/initramfs.cpio.gz"
cp "$tree/boot/vmlinuz-$release" "$out/vmlinuz"
