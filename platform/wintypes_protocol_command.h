// The storage stack's protocol command (IOCTL_STORAGE_PROTOCOL_COMMAND, Windows 10 and
// later): one NVMe admin command handed to the driver as it stands, written from
// Microsoft's public documentation. mingw's headers name the control code but not the
// structure, so both toolchains take the structure from here.
#pragma once

#ifndef IOCTL_STORAGE_PROTOCOL_COMMAND
#define IOCTL_STORAGE_PROTOCOL_COMMAND \
  CTL_CODE(IOCTL_STORAGE_BASE, 0x04F0, METHOD_BUFFERED, FILE_READ_ACCESS | FILE_WRITE_ACCESS)
#endif

namespace protocol_command {
constexpr DWORD kStructureVersion = 1;
constexpr DWORD kAdapterRequest = 0x80000000u;  // the command goes to the controller
constexpr DWORD kNvmeCommandLength = 64;        // one submission queue entry
constexpr DWORD kNvmeAdminCommand = 0x01;       // CommandSpecific of an admin command
// ReturnStatus
constexpr DWORD kStatusPending = 0x0;
constexpr DWORD kStatusSuccess = 0x1;
constexpr DWORD kStatusError = 0x2;
constexpr DWORD kStatusInvalidRequest = 0x3;
constexpr DWORD kStatusNoDevice = 0x4;
constexpr DWORD kStatusBusy = 0x5;
constexpr DWORD kStatusNotSupported = 0xFF;
}  // namespace protocol_command

typedef struct _STORAGE_PROTOCOL_COMMAND {
  DWORD Version;
  DWORD Length;  // of this structure, without the command that follows
  DWORD ProtocolType;
  DWORD Flags;
  DWORD ReturnStatus;
  DWORD ErrorCode;  // the NVMe completion status when the command failed
  DWORD CommandLength;
  DWORD ErrorInfoLength;
  DWORD DataToDeviceTransferLength;
  DWORD DataFromDeviceTransferLength;
  DWORD TimeOutValue;  // seconds
  DWORD ErrorInfoOffset;
  DWORD DataToDeviceBufferOffset;
  DWORD DataFromDeviceBufferOffset;
  DWORD CommandSpecific;
  DWORD Reserved0;
  DWORD FixedProtocolReturnData;  // completion dword 0
  DWORD Reserved1[3];
  BYTE Command[4];  // Windows declares one byte, padded to four; the command runs on
} STORAGE_PROTOCOL_COMMAND;
