// The drive command object. It is not bound to one drive: every operation takes a device
// path (and opens and closes it) or an open handle, a caller-owned command log and the
// route arguments. One operation at a time per object: buffers and texts are shared.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "disklib/device/AtaCommandTable.h"
#include "disklib/device/CommandLog.h"
#include "disklib/device/CommandRoute.h"
#include "disklib/device/Identify.h"
#include "disklib/device/NvmeRecords.h"
#include "disklib/device/ResultCodes.h"
#include "disklib/device/SelfTestRecords.h"
#include "disklib/device/SecurityBlock.h"
#include "disklib/device/SmartAttribute.h"
#include "disklib/device/VendorUnique.h"
#include "disklib/device/ScsiRequests.h"
#include "platform/wintypes.h"

// The capacity class in GB of a disk of `totalBytes`: N when N x 10^9 <= total <=
// (N + 1) x 10^9 for N of 64, 120, 128, 250, 256, 512, 768 and 1024; otherwise -1.
int32_t CapacityClassOf(uint64_t totalBytes);

class DiskDevice {
 public:
  static constexpr uint32_t kInitialBufferSize = 262144;

  DiskDevice();
  DiskDevice(const DiskDevice&) = delete;
  DiskDevice& operator=(const DiskDevice&) = delete;

  // --- Log and errors (DiskDevice.cpp)
  static void AddLog(CommandLog& log, const std::string& text, uint32_t colour);
  static void AddLogLines(CommandLog& log, const std::vector<std::string>& texts,
                          uint32_t colour);
  static std::string LastErrorText();
  // "<message> - Error Code = <code>" of a result, in red.
  static void AddResultLog(CommandLog& log, ResultCode code);
  // Logs a failed DeviceIoControl with the system's error text and number; returns the number.
  static DWORD LogControlFailure(CommandLog& log);
  static const ErrorRow& ResultText(ResultCode code) { return ErrorTableRow(code); }

  // --- Buffers (DiskDevice.cpp); each returns false when it could not allocate.
  bool EnsureReadBuffer(uint32_t n);
  bool EnsureWriteBuffer(uint32_t n);
  bool EnsureRequestBuffer(uint32_t n);
  uint8_t* ReadBuffer() { return readBuffer_.get(); }
  uint8_t* SecondaryReadBuffer() { return secondaryReadBuffer_.get(); }
  uint8_t* WriteBuffer() { return writeBuffer_.get(); }
  uint8_t* RequestBuffer() { return requestBuffer_.get(); }
  uint32_t ReadCapacity() const { return readCapacity_; }
  uint32_t ReadLength() const { return readLength_; }
  uint32_t WriteCapacity() const { return writeCapacity_; }
  uint32_t RequestCapacity() const { return requestCapacity_; }

  // Opens a path with up to four attempts and `waitSeconds` between them. Returns 1 and
  // the handle, or `failureCode` after the last attempt.
  ResultCode OpenDevice(const std::string& path, CommandLog& log, double waitSeconds,
                        ResultCode failureCode, HANDLE& handle);

  // --- The ATA command (Ata.cpp)
  ResultCode ATA(HANDLE handle, CommandLog& log, _COMMAND_ROUTE& route, uint8_t command,
                 uint16_t features, uint16_t count, uint16_t lbaLow, uint16_t lbaMid,
                 uint16_t lbaHigh, uint8_t device, uint32_t dataInLength,
                 uint32_t dataOutLength);

  // --- Identify (Identify.cpp, IdentifyTable.cpp)
  ResultCode Identify(const std::string& path, CommandLog& log, _COMMAND_ROUTE& route,
                      _IDENTIFY& identify);
  ResultCode IdentifyAttempts(HANDLE handle, CommandLog& log, _COMMAND_ROUTE& route,
                              _IDENTIFY& identify);
  ResultCode IdentifyTable(CommandLog& log, _IDENTIFY& identify);
  const std::string& GetModel() const { return model_; }
  const std::string& GetFirmwareRevision() const { return firmwareRevision_; }
  const std::string& GetVendorPart() const { return vendorPart_; }
  const std::string& GetProductPart() const { return productPart_; }
  const std::string& GetSerialNumber() const { return serialNumber_; }
  const std::string& GetWorldWideName() const { return worldWideName_; }
  const std::string& GetAdditionalProductId() const { return additionalProductId_; }
  const uint8_t* IdentifyData() { return ReadBuffer(); }

  // --- S.M.A.R.T. (Smart.cpp, SmartAttributeDecode.cpp, SmartNames.cpp)
  ResultCode SmartEnableOperations(HANDLE handle, CommandLog& log, _COMMAND_ROUTE& route);
  ResultCode SmartReadData(HANDLE handle, CommandLog& log, _COMMAND_ROUTE& route);
  ResultCode SmartReadAttributeThresholds(HANDLE handle, CommandLog& log,
                                          _COMMAND_ROUTE& route);
  // Reads and decodes the attribute table and dumps it into the log. The list is filled
  // even when the threshold read fails; the result is then that command's.
  ResultCode GetSmartAttributeData(const std::string& path, CommandLog& log,
                                   int32_t hardwareCode, int32_t capacityClass,
                                   int32_t selector,
                                   std::vector<_SMART_ATTRIBUTE_DATA>& attributes,
                                   _COMMAND_ROUTE& route);

  // --- ATA security (SecureErase.cpp, SecurityCommands.cpp)
  ResultCode SecureErase(const std::string& path, CommandLog& log, _COMMAND_ROUTE& route);
  // The same, bound to one drive: when the drive at `path` names another serial number
  // than `serialNumber` in its identify data, nothing is sent to it and the result is 122.
  ResultCode SecureErase(const std::string& path, const std::string& serialNumber,
                         CommandLog& log, _COMMAND_ROUTE& route);
  // A drive left locked by an erase that was cut short (power lost, drive pulled): unlocks
  // it with the temporary password and disables that password, both logged. 1 when done
  // or when the drive is not locked (nothing sent); 122 when another drive answers; 0 when
  // its attempt count has expired (nothing sent); otherwise the failing command's result (a
  // drive locked with another password fails the one unlock attempt and stays locked).
  ResultCode UnlockInterruptedErase(const std::string& path, const std::string& serialNumber,
                                    CommandLog& log, _COMMAND_ROUTE& route);
  ResultCode SecuritySetPassword(HANDLE handle, CommandLog& log, _COMMAND_ROUTE& route,
                                 uint16_t masterIdentifier, const std::string& password,
                                 const std::string& passwordHex, int user, int master,
                                 int maximum, int high);
  ResultCode SecurityErasePrepare(HANDLE handle, CommandLog& log, _COMMAND_ROUTE& route);
  ResultCode SecurityEraseUnit(HANDLE handle, CommandLog& log, _COMMAND_ROUTE& route,
                               const std::string& password, const std::string& passwordHex,
                               int user, int master, int enhanced, int normal);
  // One attempt each, the log kept: used to take a password off again.
  ResultCode SecurityUnlock(HANDLE handle, CommandLog& log, _COMMAND_ROUTE& route,
                            const std::string& password, bool master);
  ResultCode SecurityDisablePassword(HANDLE handle, CommandLog& log, _COMMAND_ROUTE& route,
                                     const std::string& password, bool master);
  _SECURITY_BLOCK securityBlock;
  _SECURE_ERASE_SETTINGS secureEraseSettings;

  // --- Geometry, free space and TRIM (DiskGeometry.cpp, FreeSpace.cpp, TrimProperty.cpp)
  // 1, 0 (no geometry or a zero total), 10 (unopenable) or 119.
  ResultCode GetDiskGeometry(const std::string& path, DISK_GEOMETRY& geometry);
  // The result of GetDiskGeometry; `capacityClass` gets the class in GB or -1.
  ResultCode GetCapacityClass(const std::string& path, DISK_GEOMETRY& geometry,
                              int32_t& capacityClass);
  // Logs and sums the free space of volume roots ("C:"); 132 for an empty list.
  ResultCode LogFreeSpace(CommandLog& log, const std::vector<std::string>& roots,
                          uint64_t& totalFreeBytes);
  // 1 enabled, 0 not enabled, -1 no answer.
  int QueryTrimEnabled(const std::string& path);
  struct _GEOMETRY_VALUES {
    uint64_t cylinders = 0, tracksPerCylinder = 0, sectorsPerTrack = 0, bytesPerSector = 0;
    uint64_t totalBytes = 0;
  };
  const _GEOMETRY_VALUES& Geometry() const { return geometry_; }

  // --- NVMe through the protocol-specific query (NvmeQuery.cpp). Each logs the request and
  // returns 1 with the record filled, 207 when the system or the controller refuses, 208
  // for an answer shorter than the page, 209 when the controller keeps no such log, 215 for
  // an answer whose descriptor is not laid out as documented.
  ResultCode NvmeIdentifyController(const std::string& path, CommandLog& log,
                                    _NVME_CONTROLLER& controller);
  // The namespace the disk at `path` is (from its SCSI address), or 1 when that is unknown.
  ResultCode NvmeIdentifyNamespace(const std::string& path, CommandLog& log,
                                   _NVME_NAMESPACE& space);
  ResultCode NvmeHealthLog(const std::string& path, CommandLog& log, _NVME_HEALTH& health);
  // --- The drive's own self-tests. ATA (AtaSelfTest.cpp): the status from S.M.A.R.T. READ
  // DATA, the start (short, extended or abort, in off-line mode) and the log: 07h through
  // READ LOG EXT when IDENTIFY announces the general purpose log and its directory lists the
  // log, else 06h. NVMe (NvmeSelfTest.cpp): OACS from Identify Controller, the log page 06h
  // through the protocol-specific query (it carries the status too), Device Self-test
  // through IOCTL_STORAGE_PROTOCOL_COMMAND, which `protocolCommand` says the system has
  // (Windows 10 version 1903 and later). A drive that does not say it has self-tests gets
  // no self-test command and the result 210; a start or abort with a non-empty
  // `serialNumber` first checks the drive is that one (122 otherwise, nothing sent).
  ResultCode AtaSelfTestStatus(const std::string& path, CommandLog& log, _COMMAND_ROUTE& route,
                               _SELF_TEST_STATUS& status);
  ResultCode AtaSelfTestStart(const std::string& path, const std::string& serialNumber,
                              CommandLog& log, _COMMAND_ROUTE& route, SelfTestKind kind);
  ResultCode AtaSelfTestLog(const std::string& path, CommandLog& log, _COMMAND_ROUTE& route,
                            _SELF_TEST_LOG& selfTestLog);
  ResultCode NvmeSelfTestStatus(const std::string& path, CommandLog& log, bool protocolCommand,
                                _SELF_TEST_STATUS& status, _SELF_TEST_LOG& selfTestLog);
  ResultCode NvmeSelfTestStart(const std::string& path, const std::string& serialNumber,
                               CommandLog& log, bool protocolCommand, SelfTestKind kind);
  // The page the last successful NVMe request read.
  const std::vector<uint8_t>& NvmePage() const { return nvmePage_; }

  // --- Vendor-unique commands (VendorUnique.cpp, HardwareModel.cpp, Eeprom.cpp)
  // Direction 0 is data-out of `length` bytes, 1 data-in, anything else no data.
  ResultCode VU(HANDLE handle, CommandLog& log, _COMMAND_ROUTE& route, uint32_t length,
                int direction, const VendorCommand& command);
  ResultCode VU(const std::string& path, CommandLog& log, _COMMAND_ROUTE& route,
                uint32_t length, int direction, const VendorCommand& command);
  ResultCode ReadVendorFirmware(const std::string& path, CommandLog& log,
                                _COMMAND_ROUTE& route, std::string& firmwareName);
  ResultCode ReadSataSpeed(const std::string& path, CommandLog& log, _COMMAND_ROUTE& route,
                           uint32_t& speedCode);
  ResultCode GetAvailableReservedSpace(const std::string& path, CommandLog& log,
                                       _COMMAND_ROUTE& route, uint32_t& percentage);
  // 1 with the record filled, or 178.
  ResultCode GetHardwareModel(const std::string& path, CommandLog& log, _COMMAND_ROUTE& route,
                              _HARDWARE_MODEL& model);
  // 2 (first family), 3 (second family) or 178.
  ResultCode GetHardwareModelCore(HANDLE handle, CommandLog& log, _COMMAND_ROUTE& route);
  // The decoding step of the core on a page already read (512 bytes): 2, 3 or 178.
  ResultCode DecodeHardwareModelPage(const uint8_t* page, CommandLog& log);
  ResultCode ReadEEPROM(const std::string& path, CommandLog& log, _COMMAND_ROUTE& route,
                        uint8_t page, uint16_t count);
  // World wide name, serial and PCBA number of an EEPROM page; 0 for a blank page.
  static ResultCode DecodeEEPROM(int32_t hardwareCode, const uint8_t* page, CommandLog& log,
                                 std::string& worldWideName, std::string& serialNumber,
                                 std::string& pcbaNumber);
  const std::string& GetVendorFirmware() const { return vendorFirmware_; }
  const _HARDWARE_MODEL& HardwareModel() const { return hardwareModel_; }
  const std::string& HardwareVersionText() const { return hardwareVersionText_; }
  const HardwarePair* HardwarePairs() const { return hardwarePairs_; }
  const uint8_t* HardwarePage() const { return hardwarePage_; }

  // The user's decimal separator; numbers in texts (versions, sizes) are read and written
  // with it. The window sets it from the user's locale.
  char decimalSeparator = '.';

  // Last error text and report line of the last caught exception.
  std::string lastErrorText;
  _MESSAGE_REPLY exceptionReport;
  _IDENTIFY ownIdentify;  // used by SecureErase

  // Task files of the command being built (the route request copies them).
  uint8_t currentTaskFile[8] = {};
  uint8_t previousTaskFile[8] = {};
  ATA_PASS_THROUGH_DIRECT directRequest{};
  ScsiPassThroughDirectWithSense scsiDirectRequest{};  // the direct SCSI route's request

 private:
  // The transports of ATA (AtaDirectRoute.cpp and the alternative-route files).
  ResultCode AtaDirectRoute(HANDLE handle, CommandLog& log, _COMMAND_ROUTE& route,
                            const AtaCommandShape& shape);
  // The alternative transports, one file each (AtaScsiRoute.cpp, AtaLsiMiniportRoute.cpp,
  // AtaCmdIdeMiniportRoute.cpp, AtaIdeRoute.cpp, AtaBufferedRoute.cpp).
  ResultCode AtaScsiRoute(HANDLE handle, CommandLog& log, _COMMAND_ROUTE& route,
                          const AtaCommandShape& shape, bool buffered);
  ResultCode AtaLsiMiniportRoute(HANDLE handle, CommandLog& log, _COMMAND_ROUTE& route,
                                 const AtaCommandShape& shape);
  ResultCode AtaCmdIdeMiniportRoute(HANDLE handle, CommandLog& log, _COMMAND_ROUTE& route,
                                    const AtaCommandShape& shape);
  ResultCode AtaIdeRoute(HANDLE handle, CommandLog& log, _COMMAND_ROUTE& route,
                         const AtaCommandShape& shape);
  ResultCode AtaBufferedRoute(HANDLE handle, CommandLog& log, _COMMAND_ROUTE& route,
                              const AtaCommandShape& shape);
  // Pieces of the routes that build their request in the request buffer (RouteData.cpp):
  // the data-out copy or the data-in sentinel in the request's data area (false when the
  // write buffer could not be allocated); and, for the SAT routes, which return no task
  // file, the output dump and the copy of the task files that were sent.
  bool StageRequestData(const AtaCommandShape& shape, uint8_t* dataArea);
  void EchoSentTaskFiles(CommandLog& log, _COMMAND_ROUTE& route, const AtaCommandShape& shape);

  // Runs the 0x0D request `what` and checks the answer's header magic; `value` gets the
  // 32-bit value at offset 16 whenever the read succeeded.
  ResultCode ReadVendorValue(HANDLE handle, CommandLog& log, _COMMAND_ROUTE& route,
                             uint8_t what, uint32_t& value);
  struct NvmeRequest {
    const char* name;  // for the log
    bool adapter;      // the controller's property, or the namespace's
    uint32_t dataType, value, subValue;
  };
  ResultCode NvmeQuery(HANDLE handle, CommandLog& log, const NvmeRequest& request,
                       uint32_t length);
  uint32_t NvmeNamespaceOf(HANDLE handle, CommandLog& log);
  // One NVMe admin command without data through IOCTL_STORAGE_PROTOCOL_COMMAND
  // (NvmeSelfTest.cpp): 1, 207 when the system refuses the call, 208 for a short answer, 212
  // when the controller completes it with an error status.
  ResultCode NvmeAdminCommand(HANDLE handle, CommandLog& log, const char* name,
                              const uint8_t (&command)[64]);
  // True (logged with 211) when a test runs and `kind` would start another: one at a time.
  static bool SelfTestRunsAlready(CommandLog& log, const _SELF_TEST_STATUS& status,
                                  SelfTestKind kind);
  // The self-test status of an open ATA drive: S.M.A.R.T. ENABLE OPERATIONS, READ DATA.
  ResultCode ReadAtaSelfTestStatus(HANDLE handle, CommandLog& log, _COMMAND_ROUTE& route,
                                   _SELF_TEST_STATUS& status);
  // Identify Controller and the self-test log of an open NVMe drive.
  ResultCode ReadNvmeSelfTest(HANDLE handle, CommandLog& log, bool protocolCommand,
                              _NVME_CONTROLLER& controller, _SELF_TEST_STATUS& status,
                              _SELF_TEST_LOG& selfTestLog);
  std::vector<uint8_t> nvmePage_;

  ResultCode SecureEraseSequence(HANDLE handle, const std::string* serialNumber,
                                 CommandLog& log, _COMMAND_ROUTE& route);
  // False (logged) when `serialNumber` is given and the last identify names another one.
  bool IsExpectedDrive(const std::string* serialNumber, CommandLog& log);
  void RemoveTemporaryPassword(HANDLE handle, CommandLog& log, _COMMAND_ROUTE& route,
                               const std::string& password);
  void BuildSecurityBlock(uint16_t control, const std::string& password,
                          const std::string& passwordHex, uint16_t identifier);
  ResultCode SendSecurityCommand(HANDLE handle, CommandLog& log, _COMMAND_ROUTE& route,
                                 uint8_t command, bool withBlock);
  // Up to two attempts; a success clears the log. `securityTimedOut` tells whether an
  // attempt ran out of time (the drive may then have acted on the command).
  ResultCode SecurityTwice(HANDLE handle, CommandLog& log, _COMMAND_ROUTE& route,
                           uint8_t command, bool withBlock);
  bool securityTimedOut = false;
  ResultCode ReadEepromTries(HANDLE handle, CommandLog& log, _COMMAND_ROUTE& route,
                             uint8_t page, uint16_t count);
  // The hardware model page's values and texts back to their empty state.
  void ClearHardwareModel();

  // Stores the last error text, logs the report of an exception caught by an operation
  // (the prefix and that text, or the prefix alone) and returns 119.
  ResultCode ReportException(CommandLog& log, const std::string& prefix,
                             bool withErrorText = true);

  // Runs `core` on a path: open with retries, clear the log, run, close. Exceptions at
  // the open step and in the core are reported with the operation's prefixes.
  template <typename Core>
  ResultCode OnDevice(const std::string& path, CommandLog& log, double waitSeconds,
                      ResultCode failureCode, const std::string& openPrefix,
                      const std::string& corePrefix, Core core);

  std::unique_ptr<uint8_t[]> readBuffer_, secondaryReadBuffer_;
  uint32_t readCapacity_ = 0, readLength_ = 0;
  std::unique_ptr<uint8_t[]> writeBuffer_, savedWriteBuffer_;
  uint32_t writeCapacity_ = 0, writeLength_ = 0;
  std::unique_ptr<uint8_t[]> requestBuffer_;
  uint32_t requestCapacity_ = 0, requestLength_ = 0;

  std::string model_, firmwareRevision_, additionalProductId_, serialNumber_;
  std::string vendorPart_, productPart_, worldWideName_;

  _GEOMETRY_VALUES geometry_;
  std::string vendorFirmware_;
  _HARDWARE_MODEL hardwareModel_;
  std::string hardwareVersionText_;
  HardwarePair hardwarePairs_[6];
  uint8_t hardwarePage_[300] = {};
};

#include "disklib/device/DiskDeviceOnDevice.h"
