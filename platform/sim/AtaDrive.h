// The simulated ATA device: identify data, command execution and the journal of what it
// received. Commands it does not know abort with ERR and ABRT, as a real drive does.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/AtaTransport.h"
#include "platform/sim/AtaDriveSecurity.h"
#include "platform/sim/AtaDriveSmart.h"
#include "platform/sim/AtaDriveVendor.h"
#include "platform/sim/SelfTestModel.h"

namespace sim {

// Status and error bits of the ATA task file.
constexpr uint8_t kStatusErr = 0x01;
constexpr uint8_t kStatusDrq = 0x08;
constexpr uint8_t kStatusDsc = 0x10;
constexpr uint8_t kStatusDrdy = 0x40;
constexpr uint8_t kStatusBsy = 0x80;
constexpr uint8_t kErrorAbrt = 0x04;

enum class DataDirection { None, In, Out };

// One ATA command as the transport delivered it.
struct AtaRequest {
  std::array<uint8_t, 8> current{};   // features, count, LBA low/mid/high, device, command, 0
  std::array<uint8_t, 8> previous{};  // high-order bytes of a 48-bit command
  bool is48 = false;
  DataDirection direction = DataDirection::None;
  uint8_t* data = nullptr;  // data-in target or data-out source
  uint32_t length = 0;
  std::string route;        // AtaTransportName of the transport that carried it
  double now = 0;           // the machine's simulated time, seconds
};

struct AtaOutcome {
  std::array<uint8_t, 8> current{};   // error, count, LBA low/mid/high, device, status, 0
  std::array<uint8_t, 8> previous{};
  uint32_t transferred = 0;  // data bytes moved
  double seconds = 0.001;    // simulated time the command took
  double realSeconds = 0;    // real time the caller waits besides (outside the machine lock)
};

// What a drive received, for tests to assert effects.
struct AtaCommandRecord {
  uint8_t command = 0;
  uint8_t features = 0;
  uint8_t count = 0;
  uint8_t lbaLow = 0, lbaMid = 0, lbaHigh = 0;
  uint8_t device = 0;
  std::array<uint8_t, 8> previous{};
  DataDirection direction = DataDirection::None;
  uint32_t length = 0;
  std::vector<uint8_t> dataOut;  // data-out bytes as received
  std::string route;
  uint8_t status = 0;  // status the drive answered
};

class AtaDrive {
 public:
  std::array<uint8_t, 512> identify{};  // IDENTIFY DEVICE data as the drive answers it
  std::vector<AtaCommandRecord> received;
  VendorState vendor;
  SmartState smart;
  SecurityState security;
  SelfTestModel selfTest;

  // `refuse`: the drive aborts the command without acting on it (journaled all the same).
  AtaOutcome Execute(const AtaRequest& request, bool refuse = false);

 private:
  AtaOutcome Abort(const AtaRequest& request) const;
  AtaOutcome Complete(const AtaRequest& request, uint32_t transferred) const;
  AtaOutcome IdentifyDevice(const AtaRequest& request) const;
  AtaOutcome VendorUnique(const AtaRequest& request);  // AtaDriveVendor.cpp
  AtaOutcome EepromRead(const AtaRequest& request);    // AtaDriveVendor.cpp
  AtaOutcome Smart(const AtaRequest& request);         // AtaDriveSmart.cpp
  AtaOutcome Security(const AtaRequest& request);      // AtaDriveSecurity.cpp
  // EXECUTE OFF-LINE IMMEDIATE, S.M.A.R.T. READ LOG and READ LOG EXT (AtaDriveSelfTest.cpp).
  AtaOutcome SelfTestCommand(const AtaRequest& request);
  AtaOutcome SmartReadLog(const AtaRequest& request);
  AtaOutcome ReadLogExt(const AtaRequest& request);
  // The self-test bytes of S.M.A.R.T. READ DATA (363, 367, 372-376).
  void PutSelfTestStatus(std::array<uint8_t, 512>& page, double now);
};

// Identify words as a fixture describes them.
struct IdentifyParameters {
  std::string model, serial, firmware, additionalProductId;
  std::string worldWideName;  // 16 hex digits, stored order
  uint32_t max28 = 0;
  uint64_t max48 = 0;
  bool lba48 = true;
  bool securitySupported = false, securityEnabled = false, locked = false, frozen = false;
  bool countExpired = false, levelMaximum = false;
  uint16_t eraseTimeWord = 0, enhancedEraseTimeWord = 0;  // words 89 and 90
  uint16_t rotationRate = 1;                                // word 217
  bool signature = true;                                    // 0xA5 and checksum in word 255
};

std::array<uint8_t, 512> BuildIdentify(const IdentifyParameters& fields);
// Writes the 0xA5 signature and the checksum that makes the 512 bytes sum to 0.
void SealIdentify(std::array<uint8_t, 512>& data);

}  // namespace sim
