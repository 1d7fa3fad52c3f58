// Layouts of the structures that cross the seam. Our Linux definitions, mingw's and
// Windows' must agree; the asserts break the build of any of the three when they do not.
#include <gtest/gtest.h>

#include <cstddef>

#include "platform/wintypes.h"

namespace {

constexpr bool k64 = sizeof(void*) == 8;

static_assert(sizeof(ATA_PASS_THROUGH_DIRECT) == (k64 ? 48 : 40));
static_assert(offsetof(ATA_PASS_THROUGH_DIRECT, AtaFlags) == 2);
static_assert(offsetof(ATA_PASS_THROUGH_DIRECT, PathId) == 4);
static_assert(offsetof(ATA_PASS_THROUGH_DIRECT, DataTransferLength) == 8);
static_assert(offsetof(ATA_PASS_THROUGH_DIRECT, TimeOutValue) == 12);
static_assert(offsetof(ATA_PASS_THROUGH_DIRECT, DataBuffer) == (k64 ? 24 : 20));
static_assert(offsetof(ATA_PASS_THROUGH_DIRECT, PreviousTaskFile) == (k64 ? 32 : 24));
static_assert(offsetof(ATA_PASS_THROUGH_DIRECT, CurrentTaskFile) == (k64 ? 40 : 32));

static_assert(sizeof(ATA_PASS_THROUGH_EX) == (k64 ? 48 : 40));
static_assert(offsetof(ATA_PASS_THROUGH_EX, DataBufferOffset) == (k64 ? 24 : 20));
static_assert(offsetof(ATA_PASS_THROUGH_EX, CurrentTaskFile) == (k64 ? 40 : 32));

static_assert(sizeof(SCSI_ADDRESS) == 8);
static_assert(offsetof(SCSI_ADDRESS, PortNumber) == 4);
static_assert(offsetof(SCSI_ADDRESS, Lun) == 7);

// SCSI_PASS_THROUGH and _DIRECT share one layout; only the data field differs.
static_assert(sizeof(SCSI_PASS_THROUGH) == (k64 ? 56 : 44));
static_assert(offsetof(SCSI_PASS_THROUGH, ScsiStatus) == 2);
static_assert(offsetof(SCSI_PASS_THROUGH, CdbLength) == 6);
static_assert(offsetof(SCSI_PASS_THROUGH, DataIn) == 8);
static_assert(offsetof(SCSI_PASS_THROUGH, DataTransferLength) == 12);
static_assert(offsetof(SCSI_PASS_THROUGH, TimeOutValue) == 16);
static_assert(offsetof(SCSI_PASS_THROUGH, DataBufferOffset) == (k64 ? 24 : 20));
static_assert(offsetof(SCSI_PASS_THROUGH, SenseInfoOffset) == (k64 ? 32 : 24));
static_assert(offsetof(SCSI_PASS_THROUGH, Cdb) == (k64 ? 36 : 28));
static_assert(sizeof(SCSI_PASS_THROUGH_DIRECT) == (k64 ? 56 : 44));
static_assert(offsetof(SCSI_PASS_THROUGH_DIRECT, DataBuffer) == (k64 ? 24 : 20));
static_assert(offsetof(SCSI_PASS_THROUGH_DIRECT, SenseInfoOffset) == (k64 ? 32 : 24));
static_assert(offsetof(SCSI_PASS_THROUGH_DIRECT, Cdb) == (k64 ? 36 : 28));

static_assert(sizeof(SRB_IO_CONTROL) == 28);
static_assert(offsetof(SRB_IO_CONTROL, Signature) == 4);
static_assert(offsetof(SRB_IO_CONTROL, Timeout) == 12);
static_assert(offsetof(SRB_IO_CONTROL, ControlCode) == 16);
static_assert(offsetof(SRB_IO_CONTROL, ReturnCode) == 20);
static_assert(offsetof(SRB_IO_CONTROL, Length) == 24);

static_assert(sizeof(IDEREGS) == 8);
static_assert(offsetof(IDEREGS, bCommandReg) == 6);

static_assert(IOCTL_SCSI_PASS_THROUGH == 0x4D004);
static_assert(IOCTL_SCSI_MINIPORT == 0x4D008);
static_assert(IOCTL_SCSI_PASS_THROUGH_DIRECT == 0x4D014);
static_assert(IOCTL_IDE_PASS_THROUGH == 0x4D028);

static_assert(sizeof(LARGE_INTEGER) == 8);

static_assert(sizeof(DISK_GEOMETRY) == 24);
static_assert(offsetof(DISK_GEOMETRY, MediaType) == 8);
static_assert(offsetof(DISK_GEOMETRY, TracksPerCylinder) == 12);
static_assert(offsetof(DISK_GEOMETRY, SectorsPerTrack) == 16);
static_assert(offsetof(DISK_GEOMETRY, BytesPerSector) == 20);

static_assert(sizeof(STORAGE_PROPERTY_QUERY) == 12);
static_assert(offsetof(STORAGE_PROPERTY_QUERY, QueryType) == 4);
static_assert(sizeof(DEVICE_TRIM_DESCRIPTOR) == 12);
static_assert(offsetof(DEVICE_TRIM_DESCRIPTOR, TrimEnabled) == 8);
static_assert(StorageDeviceTrimProperty == 8);

static_assert(StorageAdapterProtocolSpecificProperty == 49);
static_assert(StorageDeviceProtocolSpecificProperty == 50);
static_assert(ProtocolTypeNvme == 3);
static_assert(NVMeDataTypeIdentify == 1);
static_assert(NVMeDataTypeLogPage == 2);
static_assert(sizeof(STORAGE_PROTOCOL_SPECIFIC_DATA) == 40);
static_assert(offsetof(STORAGE_PROTOCOL_SPECIFIC_DATA, DataType) == 4);
static_assert(offsetof(STORAGE_PROTOCOL_SPECIFIC_DATA, ProtocolDataRequestValue) == 8);
static_assert(offsetof(STORAGE_PROTOCOL_SPECIFIC_DATA, ProtocolDataRequestSubValue) == 12);
static_assert(offsetof(STORAGE_PROTOCOL_SPECIFIC_DATA, ProtocolDataOffset) == 16);
static_assert(offsetof(STORAGE_PROTOCOL_SPECIFIC_DATA, ProtocolDataLength) == 20);
static_assert(offsetof(STORAGE_PROTOCOL_SPECIFIC_DATA, FixedProtocolReturnData) == 24);
static_assert(offsetof(STORAGE_PROTOCOL_SPECIFIC_DATA, ProtocolDataRequestSubValue4) == 36);
static_assert(sizeof(STORAGE_PROTOCOL_DATA_DESCRIPTOR) == 48);
static_assert(offsetof(STORAGE_PROTOCOL_DATA_DESCRIPTOR, ProtocolSpecificData) == 8);
static_assert(offsetof(STORAGE_PROPERTY_QUERY, AdditionalParameters) == 8);
static_assert(IOCTL_STORAGE_PROTOCOL_COMMAND == 0x2DD3C0);
static_assert(sizeof(STORAGE_PROTOCOL_COMMAND) == 84);
static_assert(offsetof(STORAGE_PROTOCOL_COMMAND, ReturnStatus) == 16);
static_assert(offsetof(STORAGE_PROTOCOL_COMMAND, DataFromDeviceTransferLength) == 36);
static_assert(offsetof(STORAGE_PROTOCOL_COMMAND, CommandSpecific) == 56);
static_assert(offsetof(STORAGE_PROTOCOL_COMMAND, FixedProtocolReturnData) == 64);
static_assert(offsetof(STORAGE_PROTOCOL_COMMAND, Command) == 80);

static_assert(sizeof(ULARGE_INTEGER) == 8);

static_assert(sizeof(OSVERSIONINFOA) == 148);
static_assert(offsetof(OSVERSIONINFOA, szCSDVersion) == 20);
static_assert(sizeof(OSVERSIONINFOEXA) == 156);
static_assert(offsetof(OSVERSIONINFOEXA, wServicePackMajor) == 148);
static_assert(offsetof(OSVERSIONINFOEXA, wSuiteMask) == 152);
static_assert(offsetof(OSVERSIONINFOEXA, wProductType) == 154);

static_assert(sizeof(SYSTEM_INFO) == (k64 ? 48 : 36));
static_assert(offsetof(SYSTEM_INFO, dwPageSize) == 4);
static_assert(offsetof(SYSTEM_INFO, dwActiveProcessorMask) == (k64 ? 24 : 16));
static_assert(offsetof(SYSTEM_INFO, wProcessorLevel) == (k64 ? 44 : 32));

static_assert(sizeof(LUID) == 8);
static_assert(sizeof(TOKEN_PRIVILEGES) == 16);
static_assert(offsetof(TOKEN_PRIVILEGES, Privileges) == 4);

static_assert(IOCTL_ATA_PASS_THROUGH == 0x4D02C);
static_assert(IOCTL_ATA_PASS_THROUGH_DIRECT == 0x4D030);
static_assert(IOCTL_DISK_GET_DRIVE_GEOMETRY == 0x70000);
static_assert(IOCTL_STORAGE_QUERY_PROPERTY == 0x2D1400);

}  // namespace

TEST(Layout, AtaPassThroughDirectMatchesWindows) {
  EXPECT_EQ(sizeof(ATA_PASS_THROUGH_DIRECT), k64 ? 48u : 40u);
  EXPECT_EQ(offsetof(ATA_PASS_THROUGH_DIRECT, CurrentTaskFile), k64 ? 40u : 32u);
}
