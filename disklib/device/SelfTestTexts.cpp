// The self-test tables: test names and result words, one table per standard. ATA results
// are the execution status values (bits 7:4) of the self-test log and S.M.A.R.T. READ DATA;
// NVMe results are the Device Self-test log's result values (bits 3:0 of the status byte).
#include <string>

#include "disklib/device/SelfTestRecords.h"

namespace {

struct ResultRow {
  const char* text;
  bool failure;  // the drive found a fault (as opposed to a test cut short or passed)
};

const ResultRow kAtaResults[16] = {
    /* 0 */ {"Completed without error", false},
    /* 1 */ {"Aborted by the host", false},
    /* 2 */ {"Interrupted by a reset or power loss", false},
    /* 3 */ {"Fatal or unknown error, not completed", true},
    /* 4 */ {"Completed, an unknown element failed", true},
    /* 5 */ {"Completed, the electrical element failed", true},
    /* 6 */ {"Completed, the servo or seek element failed", true},
    /* 7 */ {"Completed, the read element failed", true},
    /* 8 */ {"Completed, handling damage suspected", true},
    /* 9 */ {"Reserved status 9", false},
    /* A */ {"Reserved status 10", false},
    /* B */ {"Reserved status 11", false},
    /* C */ {"Reserved status 12", false},
    /* D */ {"Reserved status 13", false},
    /* E */ {"Reserved status 14", false},
    /* F */ {"In progress", false},
};

const ResultRow kNvmeResults[16] = {
    /* 0 */ {"Completed without error", false},
    /* 1 */ {"Aborted by a Device Self-test command", false},
    /* 2 */ {"Aborted by a controller reset", false},
    /* 3 */ {"Aborted by a namespace removal", false},
    /* 4 */ {"Aborted by a Format NVM command", false},
    /* 5 */ {"Fatal or unknown error, not completed", true},
    /* 6 */ {"Completed, a segment failed (segment unknown)", true},
    /* 7 */ {"Completed, one or more segments failed", true},
    /* 8 */ {"Aborted for an unknown reason", false},
    /* 9 */ {"Aborted by a sanitize operation", false},
    /* A */ {"Reserved result 10", false},
    /* B */ {"Reserved result 11", false},
    /* C */ {"Reserved result 12", false},
    /* D */ {"Reserved result 13", false},
    /* E */ {"Reserved result 14", false},
    /* F */ {"Entry not used", false},
};

const ResultRow& Row(SelfTestProtocol protocol, uint8_t result) {
  return (protocol == SelfTestProtocol::Ata ? kAtaResults : kNvmeResults)[result & 0x0F];
}

}  // namespace

std::string SelfTestName(SelfTestProtocol protocol, uint8_t test) {
  if (protocol == SelfTestProtocol::Nvme) {
    switch (test) {
      case 0x1: return "Short";
      case 0x2: return "Extended";
      case 0xE: return "Vendor specific";
      default: return "Code " + std::to_string(test);
    }
  }
  // LBA low of EXECUTE OFF-LINE IMMEDIATE: off-line mode below 80h, captive from 81h.
  switch (test) {
    case 0x00: return "Off-line data collection";
    case 0x01: return "Short";
    case 0x02: return "Extended";
    case 0x03: return "Conveyance";
    case 0x04: return "Selective";
    case 0x81: return "Short (captive)";
    case 0x82: return "Extended (captive)";
    case 0x83: return "Conveyance (captive)";
    case 0x84: return "Selective (captive)";
    default: return "Code " + std::to_string(test);
  }
}

std::string SelfTestResultText(SelfTestProtocol protocol, uint8_t result) {
  return Row(protocol, result).text;
}

bool SelfTestResultIsFailure(SelfTestProtocol protocol, uint8_t result) {
  return Row(protocol, result).failure;
}
