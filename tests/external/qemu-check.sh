#!/usr/bin/env bash
# The external check: kestrel-cli-linux inside a QEMU guest (software emulation) against an
# emulated ATA disk whose model, serial, firmware revision, world wide name and rotation
# rate are set on QEMU's command line. Runs over both of QEMU's transports (AHCI and the
# PIIX IDE controller) and both SAT block sizes: the 16-byte block that the Linux seam
# builds for the ATA pass-through codes (the SATA route), and the 12-byte block that the
# library's SCSI route builds itself (the route of a USB bridge, taken with --bus USB).
# tests/external/compare.py checks each run; the guest's console logs stay in
# artifacts/external/.
# The first boot also carries two emulated NVMe controllers (one made with a critical
# warning), which tests/external/compare_nvme.py checks against nvme-cli in the guest:
# they share a boot, as a boot of its own would cost more than the controllers do.
# Every run also starts the drive's own short self-test with kestrel-cli-linux and with
# smartctl, and tests/external/compare_selftest.py compares both views of the self-test log.
#
# usage: tests/external/qemu-check.sh [KESTREL_CLI_LINUX]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
cli=${1:-$root/build/native/cli/kestrel-cli-linux}
out=${KESTREL_EXTERNAL_OUT:-$root/artifacts/external}
mkdir -p "$out"

model="QUORVAN ZR-128T3R"
serial="QV0123456789"
firmware="SBFM61.2"
wwn=0x5000c500a1b2c3d4
rotation=1             # non-rotating medium
sectors=250069680      # a 128 GB disk
disk="$out/disk.img"   # sparse; the guest writes go to a snapshot
rm -f "$disk"
truncate -s $((sectors * 512)) "$disk"
# NVMe controllers: serial number, namespace size in sectors, critical warning byte (spare
# below its threshold and reliability degraded on the second).
nvme_controllers=("QV-NVME-0001:2097152:0" "QV-NVME-WARN:131072:0x05")
nvme_devices=()
nvme_options=()
for i in "${!nvme_controllers[@]}"; do
  IFS=: read -r nvme_serial nvme_sectors nvme_warning <<< "${nvme_controllers[$i]}"
  rm -f "$out/nvme$i.img"
  truncate -s $((nvme_sectors * 512)) "$out/nvme$i.img"
  nvme_devices+=(-drive "if=none,id=n$i,file=$out/nvme$i.img,format=raw,snapshot=on"
    -device "nvme,serial=$nvme_serial,drive=n$i,smart_critical_warning=$nvme_warning")
  nvme_options+=(--controller "${nvme_controllers[$i]}")
done

"$here/guest-image.sh" "$cli" "$out/guest"

drive="drive=d0,model=$model,serial=$serial,ver=$firmware,wwn=$wwn,rotation_rate=$rotation"
status=0
for transport in ahci ide; do
  for sat in 16 12; do
    run="$transport-sat$sat"
    case $transport in
      ahci) devices=(-machine q35 -device ahci,id=hba -device "ide-hd,bus=hba.0,$drive") ;;
      ide) devices=(-machine pc -device "ide-hd,bus=ide.0,$drive") ;;
    esac
    append="console=ttyS0 quiet panic=-1"
    options=()
    # The captured pages come from the SATA disk; the IDE disk's identify page differs in
    # its transport words (63, 76, 93).
    if [ $transport = ahci ]; then options=(--blobs "$root/tests/blobs"); fi
    with_nvme=false
    if [ $run = ahci-sat16 ]; then
      with_nvme=true
      devices+=("${nvme_devices[@]}")
    fi
    if [ $sat = 12 ]; then
      append+=" kestrel.bus=USB"
      options+=(--sat)
    fi
    echo "external: $run"
    timeout 300 qemu-system-x86_64 -accel tcg -m 256 -nographic -no-reboot \
      -kernel "$out/guest/vmlinuz" -initrd "$out/guest/initramfs.cpio.gz" -append "$append" \
      -drive "if=none,id=d0,file=$disk,format=raw,snapshot=on" "${devices[@]}" \
      > "$out/$run.log" 2>&1 || true
    python3 "$here/compare.py" "$out/$run.log" --run "$run" --model "$model" \
      --serial "$serial" --firmware "$firmware" --wwn "$wwn" --rotation "$rotation" \
      --sectors "$sectors" "${options[@]}" || status=1
    selftest_options=()
    if $with_nvme; then
      python3 "$here/compare_nvme.py" "$out/$run.log" --run "$run" "${nvme_options[@]}" || status=1
      selftest_options=(--nvme)
    fi
    python3 "$here/compare_selftest.py" "$out/$run.log" --run "$run" "${selftest_options[@]}" || status=1
  done
done
rm -f "$disk" "$out"/nvme*.img
exit $status
