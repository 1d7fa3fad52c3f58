// The pass-through control codes carried to Linux's SG_IO.
//
// SCSI pass-through requests go to the kernel as they are: their command block, direction
// and buffers. ATA pass-through requests are carried as a SAT ATA PASS-THROUGH (16) built
// from the task files, as Windows' storage stack carries them to a SATA disk, and their
// returned task files are read from the sense data. The kernel call is a parameter, so the
// translation can be checked without a disk.
#pragma once

#include <scsi/sg.h>

#include <cstdint>
#include <functional>

#include "platform/wintypes.h"

namespace linuxio {

// One SG_IO request; returns 0 or the errno of a failed ioctl.
using SgIoCall = std::function<int(sg_io_hdr_t& request)>;

struct IoctlOutcome {
  bool ok = false;
  DWORD error = ERROR_SUCCESS;  // the Windows error when !ok
  DWORD returned = 0;           // bytes returned
};

// A call that failed with the Windows error `error`.
inline IoctlOutcome Failed(DWORD error) {
  IoctlOutcome outcome;
  outcome.error = error;
  return outcome;
}

// The ATA PASS-THROUGH (16) command block for a Windows ATA request's flags and task files.
// A non-data command sets CK_COND, so that the kernel returns the registers after it; a
// data command gets them back only when it fails.
void AtaToSat16(USHORT ataFlags, const UCHAR previous[8], const UCHAR current[8], uint8_t cdb[16]);

// The task files a command left, as carried in sense data: the SAT ATA status return
// descriptor (descriptor format), the SAT fixed format (INFORMATION valid), or the fixed
// format that libata of Linux before 6.10 writes (registers in bytes 8-11 and 17-19, no
// VALID bit). False when the sense data carries no registers.
bool RegistersFromSense(const uint8_t* sense, size_t length, UCHAR previous[8], UCHAR current[8]);

IoctlOutcome AtaPassThrough(DWORD code, void* inBuffer, DWORD inSize, void* outBuffer,
                            DWORD outSize, const SgIoCall& sgIo);
IoctlOutcome ScsiPassThrough(DWORD code, void* inBuffer, DWORD inSize, void* outBuffer,
                             DWORD outSize, const SgIoCall& sgIo);

}  // namespace linuxio
